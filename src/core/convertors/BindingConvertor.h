#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/VornCoreChars.h"
#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

// The convertor of the binding interface: doR3… operations fill binding
// messages, doVp… operations read the proxy's answers and bound their sizes
// (the unsupported-feature error beyond a bound or for a status that names no
// code). The installed convertor sits in `ref`.
class BindingConvertor {
public:
    using Text = std::optional<std::string>;

    virtual ~BindingConvertor() = default;

    virtual OptBytes doR3AuthId(const OptBytes& authId) const = 0;
    // The binding interface version at a version index from 0 to 12.
    virtual std::string doR3BindingInterfaceVersion(std::int32_t versionIndex) const = 0;
    virtual std::shared_ptr<KELMARrequest> doR3ErrorMessage(VornReturnCode code) const = 0;
    virtual Text doR3Name(const Text& name) const = 0;
    // The type's value string, the empty one of VORN_INP_TYPE_UNKNOWN included.
    virtual std::string doR3VornInputType(VornInputType type) const = 0;
    virtual std::shared_ptr<PubKeyType> doR3PubKey(const OptBytes& key) const = 0;
    virtual Text doR3Status(const Text& status) const = 0;
    virtual Text doR3Version(const Text& version) const = 0;
    virtual OptBytes doVpEnX(const OptBytes& enX) const = 0;
    virtual OptBytes doVpSignedItem(const OptBytes& item) const = 0;
    // VORN_RC_UNKNOWN for an absent text.
    virtual VornReturnCode doVpStatusSP(const Text& status) const = 0;
    virtual OptChars doVpUrl(const Text& url) const = 0;
    virtual Text doVpVersion(const Text& version) const = 0;

    // The holder of the installed convertor; its forwarders pass their
    // arguments unchanged.
    class Holder {
    public:
        void set(std::shared_ptr<const BindingConvertor> convertor) { instance_.set(std::move(convertor)); }
        // The installed convertor; the default one when none is installed.
        std::shared_ptr<const BindingConvertor> get() const;

        OptBytes doR3AuthId(const OptBytes& authId) const { return get()->doR3AuthId(authId); }
        std::string doR3BindingInterfaceVersion(std::int32_t versionIndex) const {
            return get()->doR3BindingInterfaceVersion(versionIndex);
        }
        Text doR3Name(const Text& name) const { return get()->doR3Name(name); }
        std::string doR3VornInputType(VornInputType type) const { return get()->doR3VornInputType(type); }
        std::shared_ptr<PubKeyType> doR3PubKey(const OptBytes& key) const { return get()->doR3PubKey(key); }
        Text doR3Status(const Text& status) const { return get()->doR3Status(status); }
        Text doR3Version(const Text& version) const { return get()->doR3Version(version); }
        OptBytes doVpEnX(const OptBytes& enX) const { return get()->doVpEnX(enX); }
        OptBytes doVpSignedItem(const OptBytes& item) const { return get()->doVpSignedItem(item); }
        VornReturnCode doVpStatusSP(const Text& status) const { return get()->doVpStatusSP(status); }
        OptChars doVpUrl(const Text& url) const { return get()->doVpUrl(url); }
        Text doVpVersion(const Text& version) const { return get()->doVpVersion(version); }

    private:
        Installed<const BindingConvertor> instance_;
    };

    static Holder ref;
};

}  // namespace vorn
