#include "gui/screens/Prefs.h"

#include "foundation/log/Log.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

Prefs::Prefs(const Prefs& other) : Mapable(other), fields_(other.snapshot()) {}

Prefs& Prefs::operator=(const Prefs& other) {
    if (this != &other) {
        Fields copy = other.snapshot();
        std::lock_guard lock(mutex_);
        fields_ = std::move(copy);
    }
    return *this;
}

Prefs::Fields Prefs::snapshot() const {
    std::lock_guard lock(mutex_);
    return fields_;
}

template <class F>
void Prefs::store(F change) {
    std::lock_guard lock(mutex_);
    change(fields_);
}

template <class F>
void Prefs::storeAndSave(F change) {
    store(change);
    saveSettings();
}

void Prefs::map(MappedObject& node) const {
    Log::d("Preferences", "--> " + toString());
    const Fields f = snapshot();
    node.add("version", f.version);
    node.add("language", f.language);
    node.add("securityLevel", f.securityLevel);
    node.add("appColor", f.appColor);
    node.add("appName", f.appName);
    node.add("isOn", f.on);
    node.add("sound", f.sound);
    node.add("usbAllowed", f.usbAllowed);
    node.add("firstRun", f.firstRun);
    node.add("setup", f.setup);
    node.add("width", f.width);
    node.add("height", f.height);
    node.add("x", f.x);
    node.add("y", f.y);
}

void Prefs::unmap(const MappedObject& node) {
    Fields f;
    const auto integer = [&node](std::string_view key, std::int32_t absent) {
        return node.getInt(key, absent).value_or(absent);
    };
    f.version = integer("version", 0);
    f.language = node.getString("language", std::string("en")).value_or("en");
    f.securityLevel = integer("securityLevel", -1);
    f.appColor = integer("appColor", -1);
    f.appName = node.getString("appName", std::nullopt);
    f.on = node.getBoolean("isOn", true);
    f.sound = node.getBoolean("sound", false);
    f.usbAllowed = node.getBoolean("usbAllowed", false);
    f.firstRun = node.getBoolean("firstRun", true);
    f.setup = integer("setup", 0);
    f.width = integer("width", 0);
    f.height = integer("height", 0);
    f.x = integer("x", 0);
    f.y = integer("y", 0);
    const bool on = f.on;
    store([&f](Fields& fields) { fields = std::move(f); });
    onSwitchChanged(on);
}

std::int32_t Prefs::getVersion() const { return snapshot().version; }
void Prefs::setVersion(std::int32_t version) { store([=](Fields& f) { f.version = version; }); }
std::string Prefs::getLanguage() const { return snapshot().language; }
void Prefs::setLanguage(std::string language) {
    storeAndSave([&](Fields& f) { f.language = std::move(language); });
}
std::int32_t Prefs::getSecurityLevel() const { return snapshot().securityLevel; }
void Prefs::setSecurityLevel(std::int32_t level) { storeAndSave([=](Fields& f) { f.securityLevel = level; }); }
std::int32_t Prefs::getAppColor() const { return snapshot().appColor; }
void Prefs::setAppColor(std::int32_t color) { storeAndSave([=](Fields& f) { f.appColor = color; }); }
std::optional<std::string> Prefs::getAppName() const { return snapshot().appName; }
void Prefs::setAppName(std::optional<std::string> name) {
    storeAndSave([&](Fields& f) { f.appName = std::move(name); });
}
bool Prefs::isOn() const { return snapshot().on; }
void Prefs::setOn(bool on) {
    onSwitchChanged(on);
    storeAndSave([=](Fields& f) { f.on = on; });
}
bool Prefs::isSoundSwitch() const { return snapshot().sound; }
void Prefs::setSound(bool sound) { storeAndSave([=](Fields& f) { f.sound = sound; }); }
bool Prefs::isUsbAllowed() const { return snapshot().usbAllowed; }
void Prefs::setUsbAllowed(bool allowed) { storeAndSave([=](Fields& f) { f.usbAllowed = allowed; }); }
bool Prefs::isFirstRun() const { return snapshot().firstRun; }
void Prefs::setFirstRun(bool firstRun) { storeAndSave([=](Fields& f) { f.firstRun = firstRun; }); }
std::int32_t Prefs::getSetup() const { return snapshot().setup; }
void Prefs::setSetup(std::int32_t setup) { storeAndSave([=](Fields& f) { f.setup = setup; }); }
std::int32_t Prefs::getWidth() const { return snapshot().width; }
void Prefs::setWidth(std::int32_t width) { store([=](Fields& f) { f.width = width; }); }
std::int32_t Prefs::getHeight() const { return snapshot().height; }
void Prefs::setHeight(std::int32_t height) { store([=](Fields& f) { f.height = height; }); }
std::int32_t Prefs::getX() const { return snapshot().x; }
void Prefs::setX(std::int32_t x) { store([=](Fields& f) { f.x = x; }); }
std::int32_t Prefs::getY() const { return snapshot().y; }
void Prefs::setY(std::int32_t y) { store([=](Fields& f) { f.y = y; }); }

std::string Prefs::toString() const {
    const Fields f = snapshot();
    const auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
    return "Prefs{language='" + f.language + "', securityLevel=" + std::to_string(f.securityLevel) +
           ", appColor=" + std::to_string(f.appColor) + ", appName='" + f.appName.value_or("null") + "'" +
           ", isOn=" + flag(f.on) + ", soundSwitch=" + flag(f.sound) + "}";
}

}  // namespace vorn
