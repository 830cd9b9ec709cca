#include "gui/commands/ServerMethod.h"

#include "core/ports/VornCoreSystemIO.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

void ServerMethod::resetCachedScriptTime() {
    cachedScriptTime_ = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis() + CACHED_SCRIPT_MILLIS;
}

void ServerMethod::initCustomScript() {
    customScript_.emplace();
    customEl_.emplace();
    customAttr_.emplace();
    for (std::size_t slot = 0; slot < 3; ++slot) {
        setCustomScript(slot, std::nullopt, std::nullopt);
    }
}

void ServerMethod::setCustomScript(std::size_t slot, std::optional<std::string> element,
                                   std::optional<std::string> attribute) {
    if (!customScript_) {
        initCustomScript();
    }
    if (slot >= customScript_->size()) {
        customScript_->emplace_back();
        customEl_->emplace_back();
        customAttr_->emplace_back();
    }
    if (!element || element->empty()) {
        return;
    }
    std::string selector = "document.getElementById('" + *element + "')";
    if (attribute) {
        selector = "document.querySelectorAll('[" + *attribute + "=\"" + *element + "\"]')[0]";
    } else {
        attribute = "id";
    }
    std::string piece;
    switch (slot) {
        case 0:
            piece = selector + ".value='{login}';";
            break;
        case 1:
            piece = selector + ".value='{password}';";
            break;
        case 2:
            piece = selector + ".click();";
            break;
        default:
            return;
    }
    if (slot >= customScript_->size()) {
        return;
    }
    (*customScript_)[slot] = std::move(piece);
    (*customEl_)[slot] = std::move(*element);
    (*customAttr_)[slot] = std::move(*attribute);
}

void ServerMethod::processCustomScript() {
    std::string joined;
    if (customScript_) {
        for (const std::string& piece : *customScript_) {
            joined += piece;
        }
    }
    script_ = std::move(joined);
}

void ServerMethod::map(MappedObject& node) const {
    if (type_) {
        node.add("type", type_->toString());
    }
    node.add("url", url_);
    if (urlCheck_) {
        node.add("urlCheck", urlCheck_);
    }
    if (urlRedirect_) {
        node.add("urlRedirect", urlRedirect_);
    }
    node.add("script", script_);
    if (sessionTime_ > 0) {
        node.add("sessionTime", sessionTime_);
    }
}

void ServerMethod::unmap(const MappedObject& node) {
    type_ = CommandType::create(node.getString("type", std::nullopt));
    url_ = node.getString("url", std::nullopt);
    urlCheck_ = node.getString("urlCheck", std::nullopt);
    urlRedirect_ = node.getString("urlRedirect", urlRedirect_);
    script_ = node.getString("script", std::nullopt);
    sessionTime_ = node.getLong("sessionTime", -1).value_or(-1);
}

}  // namespace vorn
