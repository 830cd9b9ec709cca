#pragma once

#include <optional>
#include <string>

#include "core/VornCoreChars.h"

namespace vorn {

// An off-line login made from a one-time password; subclassed by the legacy login.
class VornCoreOffLineLoginData {
public:
    virtual ~VornCoreOffLineLoginData() = default;

    virtual std::optional<std::string> getUserName() const { return userName_; }
    virtual void setUserName(std::optional<std::string> v) { userName_ = std::move(v); }
    virtual std::optional<std::string> getUserNumber() const { return userNumber_; }
    virtual void setUserNumber(std::optional<std::string> v) { userNumber_ = std::move(v); }
    virtual std::optional<std::string> getPassword() const { return password_; }
    virtual void setPassword(std::optional<std::string> v) { password_ = std::move(v); }
    virtual std::optional<std::string> getPassNumber() const { return passNumber_; }
    virtual void setPassNumber(std::optional<std::string> v) { passNumber_ = std::move(v); }
    virtual std::optional<std::string> getLoginWord() const { return loginWord_; }
    virtual void setLoginWord(std::optional<std::string> v) { loginWord_ = std::move(v); }
    // The provider identifier is held as a private copy in both directions.
    virtual OptChars getSpid() const { return spid_; }
    virtual void setSpid(OptChars v) { spid_ = std::move(v); }

private:
    std::optional<std::string> userName_;
    std::optional<std::string> userNumber_;
    std::optional<std::string> password_;
    std::optional<std::string> passNumber_;
    std::optional<std::string> loginWord_;
    OptChars spid_;
};

}  // namespace vorn
