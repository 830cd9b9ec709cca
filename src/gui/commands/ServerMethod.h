#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/records/Mapable.h"
#include "gui/commands/CommandType.h"

namespace vorn {

// One method of a server command: what the client does on the pages under
// `url` (fill a login, run a script, pre-authenticate through `urlRedirect`
// until `urlCheck` is reached, forbid transfers, check the certificate).
// Besides its record it keeps run-time state that is never stored: the script
// with values put in and until when it may be used, the pre-authentication
// level (0 none, 1 started, 2 done), the session end, and the three capture
// slots (0 login field, 1 password field, 2 button) of a user's own command.
class ServerMethod : public Mapable {
public:
    static constexpr std::int64_t CACHED_SCRIPT_MILLIS = 3600000;

    const std::optional<CommandType>& getType() const { return type_; }
    void setType(std::optional<CommandType> type) { type_ = type; }
    const std::optional<std::string>& getUrl() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    const std::optional<std::string>& getUrlCheck() const { return urlCheck_; }
    void setUrlCheck(std::optional<std::string> url) { urlCheck_ = std::move(url); }
    const std::optional<std::string>& getUrlRedirect() const { return urlRedirect_; }
    void setUrlRedirect(std::optional<std::string> url) { urlRedirect_ = std::move(url); }
    const std::optional<std::string>& getScript() const { return script_; }
    void setScript(std::optional<std::string> script) { script_ = std::move(script); }
    std::int64_t getSessionTime() const { return sessionTime_; }
    void setSessionTime(std::int64_t millis) { sessionTime_ = millis; }
    const std::optional<std::string>& getCachedScript() const { return cachedScript_; }
    void setCachedScript(std::optional<std::string> script) { cachedScript_ = std::move(script); }
    std::int64_t getCachedScriptTime() const { return cachedScriptTime_; }
    void setCachedScriptTime(std::int64_t millis) { cachedScriptTime_ = millis; }
    // The cached script stays valid one hour from now (the core's clock).
    void resetCachedScriptTime();
    std::int32_t getLevel() const { return level_; }
    void setLevel(std::int32_t level) { level_ = level; }
    std::int64_t getSessionExpiration() const { return sessionExpiration_; }
    void setSessionExpiration(std::int64_t millis) { sessionExpiration_ = millis; }
    const std::optional<std::vector<std::string>>& getCustomEl() const { return customEl_; }
    const std::optional<std::vector<std::string>>& getCustomAttr() const { return customAttr_; }
    const std::optional<std::vector<std::string>>& getCustomScript() const { return customScript_; }

    // Three empty capture slots.
    void initCustomScript();
    // The piece that fills slot 0 or 1 with "{login}" or "{password}" or
    // presses the button of slot 2, for the element with that id (or the
    // first whose attribute has that value). An empty element changes nothing.
    void setCustomScript(std::size_t slot, std::optional<std::string> element, std::optional<std::string> attribute);
    // The script becomes the slots' pieces joined in order.
    void processCustomScript();

    // "type" (when set), "url", "urlCheck" and "urlRedirect" (when set),
    // "script", "sessionTime" (when above 0).
    void map(MappedObject& node) const override;
    // Missing: type NONE, script none, sessionTime -1, urlRedirect kept.
    void unmap(const MappedObject& node) override;

private:
    std::optional<CommandType> type_;
    std::optional<std::string> url_;
    std::optional<std::string> urlRedirect_;
    std::optional<std::string> urlCheck_;
    std::optional<std::string> script_ = std::string();
    std::int64_t sessionTime_ = 0;
    std::optional<std::string> cachedScript_;
    std::int64_t cachedScriptTime_ = 0;
    std::int32_t level_ = 0;
    std::int64_t sessionExpiration_ = 0;
    std::optional<std::vector<std::string>> customEl_;
    std::optional<std::vector<std::string>> customAttr_;
    std::optional<std::vector<std::string>> customScript_;
};

}  // namespace vorn
