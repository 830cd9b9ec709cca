#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes/SecretValue.h"
#include "protocol/messages/parts/LocalParameterType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/protocol/VornFinalActionType.h"

namespace vorn {

// What a run or a local request hands back: the authentication identifier and
// key, the return name at which the caller continues, the final action and,
// for a local fix-code request, the local interface version and parameters.
// Every field is absent until set. The authentication key and the return name
// (which carries the key once the return URL is built into it) are wiped when
// a copy goes or takes a new value, and by `wipeSecrets` when the run's
// result has been used.
class VornCoreResult {
public:
    using LocalParameters = std::vector<LocalParameterType>;

    const OptBytes& getAuthId() const { return authId_; }
    void setAuthId(OptBytes value) { authId_ = std::move(value); }
    const OptBytes& getAuthKey() const { return authKey_.get(); }
    void setAuthKey(OptBytes value) { authKey_ = std::move(value); }
    // Standard Base64 of the field; none when it is absent.
    std::optional<std::string> getAuthIdAsString() const;
    std::optional<std::string> getAuthKeyAsString() const;
    const std::optional<std::string>& getVersion() const { return version_; }
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    const std::optional<std::string>& getVornReturnName() const { return vornReturnName_.get(); }
    void setVornReturnName(std::optional<std::string> value) { vornReturnName_ = std::move(value); }
    // Absent until the first parameter is added; a list fetched earlier keeps
    // its length when more are added.
    std::shared_ptr<const LocalParameters> getLocalParameters() const { return localParameters_; }
    void addLocalParameters(const LocalParameterType& parameter);
    const std::optional<VornFinalActionType>& getVornFinalAction() const { return vornFinalAction_; }
    void setVornFinalAction(std::optional<VornFinalActionType> value) { vornFinalAction_ = value; }

    // Wipes the authentication key and the return name: both absent from then on.
    void wipeSecrets() noexcept {
        authKey_.wipe();
        vornReturnName_.wipe();
    }

private:
    OptBytes authId_;
    SecretValue<OptBytes> authKey_;
    std::optional<std::string> version_;
    SecretValue<std::optional<std::string>> vornReturnName_;
    std::shared_ptr<const LocalParameters> localParameters_;
    std::optional<VornFinalActionType> vornFinalAction_;
};

}  // namespace vorn
