#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/SecretValue.h"
#include "protocol/messages/parts/LocalParameterType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// What one run is started with: the request that came from outside, in the
// form the core reads. A plain value holder; every field starts absent. The
// launch text's secrets (the authId, the binding key and the local
// parameters' values) are wiped when a copy goes or takes a new value, and
// by `wipeSecrets` when the run has ended.
class VornCoreInput {
public:
    using LocalParameters = std::vector<LocalParameterType>;

    const OptBytes& getAuthId() const { return authId_.get(); }
    void setAuthId(OptBytes value) { authId_ = std::move(value); }
    // Base64 text forms. Text that is no Base64 raises the unsupported-feature
    // error and leaves the field as it was.
    void setAuthId(std::string_view base64);
    void setAuthId(const char* base64) { setAuthId(std::string_view(base64)); }
    std::optional<std::string> getAuthIdAsString() const;  // none when absent or empty

    const std::optional<std::string>& getVuxUrl() const { return vuxUrl_; }
    void setVuxUrl(std::optional<std::string> value) { vuxUrl_ = std::move(value); }
    const std::optional<std::string>& getVersion() const { return version_; }
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }

    const OptBytes& getBindingId() const { return bindingId_; }
    void setBindingId(std::string_view base64);
    std::optional<std::string> getBindingIdAsString() const;  // none when absent or empty

    const OptBytes& getBindingKey() const { return bindingKey_.get(); }
    void setBindingKey(OptBytes value) { bindingKey_ = std::move(value); }
    void setBindingKeyString(std::string_view base64);

    const std::optional<std::string>& getLocalIndex() const { return localIndex_; }
    void setLocalIndex(std::optional<std::string> value) { localIndex_ = std::move(value); }

    // Absent until the first parameter is appended; a list fetched earlier
    // keeps its length when more are appended.
    std::shared_ptr<const LocalParameters> getLocalParameters() const { return localParameters_; }
    void addLocalParameters(LocalParameterType parameter);

    // Kept with the input; nothing in a run reads it.
    void setOffLineParameter(std::optional<std::string> value) { offLineParameter_ = std::move(value); }

    const OptBytes& getTlsBindingCert() const { return tlsBindingCert_; }
    void setTlsBindingCert(OptBytes value) { tlsBindingCert_ = std::move(value); }
    const std::optional<std::string>& getGuiControl() const { return guiControl_; }
    void setGuiControl(std::optional<std::string> value) { guiControl_ = std::move(value); }

    // Wipes the authId, the binding key and the local parameters' values, in
    // the copies that share the parameters too.
    void wipeSecrets() noexcept;

private:
    SecretValue<OptBytes> authId_;
    std::optional<std::string> vuxUrl_;
    std::optional<std::string> version_;
    OptBytes bindingId_;
    SecretValue<OptBytes> bindingKey_;
    std::optional<std::string> localIndex_;
    // Shared by the copies until one of them adds a parameter.
    std::shared_ptr<LocalParameters> localParameters_;
    std::optional<std::string> offLineParameter_;
    OptBytes tlsBindingCert_;
    std::optional<std::string> guiControl_;
};

}  // namespace vorn
