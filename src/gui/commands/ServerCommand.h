#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/records/Mapable.h"
#include "gui/commands/ControlType.h"
#include "gui/commands/ServerMethods.h"
#include "gui/commands/ServerVars.h"

namespace vorn {

// One browser command that an identity server pushed for a provider: a
// service entry, a page filter, login, pre-authentication, script and
// certificate methods, or a user's own recorded auto-login. The provider id
// (spid) is set by whoever reads it and is never part of the record.
class ServerCommand : public Mapable {
public:
    const std::optional<std::string>& getSpid() const { return spid_; }
    void setSpid(std::optional<std::string> spid) { spid_ = std::move(spid); }
    // "USER" for a command of type USER, whatever its stored name.
    std::optional<std::string> getName() const;
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::optional<std::string>& getDisplayName() const { return displayName_; }
    void setDisplayName(std::optional<std::string> name) { displayName_ = std::move(name); }
    const std::optional<std::vector<std::string>>& getGroups() const { return groups_; }
    void setGroups(std::optional<std::vector<std::string>> groups) { groups_ = std::move(groups); }
    // BROWSER when unset.
    ControlType getType() const { return type_.value_or(ControlType::BROWSER); }
    void setType(std::optional<ControlType> type) { type_ = type; }
    const std::optional<std::string>& getUrl() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    const std::optional<ServerMethods>& getMethods() const { return methods_; }
    std::optional<ServerMethods>& getMethods() { return methods_; }
    void setMethods(std::optional<ServerMethods> methods) { methods_ = std::move(methods); }
    const std::optional<ServerVars>& getVariables() const { return variables_; }
    std::optional<ServerVars>& getVariables() { return variables_; }
    void setVariables(std::optional<ServerVars> variables) { variables_ = std::move(variables); }
    std::int32_t getSecurity() const { return security_; }
    void setSecurity(std::int32_t security) { security_ = security; }
    const std::optional<std::string>& getCertificate() const { return certificate_; }
    void setCertificate(std::optional<std::string> certificate) { certificate_ = std::move(certificate); }
    const std::optional<std::string>& getIcon() const { return icon_; }
    void setIcon(std::optional<std::string> icon) { icon_ = std::move(icon); }
    std::int32_t getVersion() const { return version_; }
    void setVersion(std::int32_t version) { version_ = version; }
    bool isDisabled() const { return disabled_; }
    void setDisabled(bool disabled) { disabled_ = disabled; }

    // "name", "displayName", "type" (when set), "groups", "url", "methods",
    // "variables", "security", "certificate", "icon", "version", "disabled".
    void map(MappedObject& node) const override;
    // A missing or unknown type reads as DEFAULT; spid keeps its value.
    void unmap(const MappedObject& node) override;

private:
    std::optional<std::string> spid_;
    std::optional<std::string> name_;
    std::optional<std::string> displayName_;
    std::optional<std::vector<std::string>> groups_;
    std::optional<ControlType> type_ = ControlType::BROWSER;
    std::optional<std::string> url_;
    std::optional<ServerMethods> methods_;
    std::optional<ServerVars> variables_;
    std::int32_t security_ = 0;
    std::optional<std::string> certificate_;
    std::optional<std::string> icon_;
    std::int32_t version_ = 0;
    bool disabled_ = false;
};

}  // namespace vorn
