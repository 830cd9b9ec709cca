#include "app/settings/Localization.h"

#include "app/launch/VornApplication.h"
#include "env/VornUserWorkflowDevice.h"
#include "foundation/lang/LangTable.h"
#include "foundation/lang/VornRes.h"
#include "platform/storage/Preferences.h"
#include "platform/display/UIManager.h"

namespace vorn {

Localization& Localization::getInstance() {
    static Localization instance;
    return instance;
}

void Localization::init() {
    const auto prefs = Preferences::getInstance();
    std::string language = prefs->get(Preferences::LOCALE, "en");
    if (language.empty()) {
        language = "en";
    }
    if (const auto res = VornApplication::getVornRes()) {
        res->setLang(language);
    }
    update();
}

void Localization::setCurrentLocale(const std::string& language) {
    const auto res = VornApplication::getVornRes();
    if (res) {
        res->setLang(language);
    }
    Preferences::getInstance()->set(Preferences::LOCALE, language);
    if (const auto workflow = VornApplication::getWorkflow(); workflow && res) {
        workflow->refreshRes(res);
    }
    update();
}

void Localization::update() {
    const auto res = VornApplication::getVornRes();
    if (!res) {
        return;
    }
    UIManager::Bundle bundle;
    if (const auto table = res->getLangTable()) {
        for (const auto& [key, text] : table->getHashTable()) {
            bundle.emplace(key, text);
        }
    }
    UIManager::getInstance().setBundle(std::move(bundle));
}

}  // namespace vorn
