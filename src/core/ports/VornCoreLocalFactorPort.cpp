#include "core/ports/VornCoreLocalFactorPort.h"

#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

// The manager of a run without a local-factor layer.
class NoLocalFactors : public VornCoreLocalFactorPort {
public:
    explicit NoLocalFactors(VornCoreRunPort& core) : core_(core) {}
    void removeMyReplicaFactor(const OptChars&, const OptBytes&, bool) override {}
    VornCoreMemory& getCoreMemory() override { return core_.getMemory(); }
    const VornCoreLocalSecurityProfile& getLocalSecurityProfile() const override { return profile_; }

private:
    VornCoreRunPort& core_;
    VornCoreLocalSecurityProfile profile_;
};

}  // namespace

Installed<const VornCoreLocalFactorPort::Factory> VornCoreLocalFactorPort::ref;

VornReturnCode VornCoreLocalFactorPort::changePersonalFactor() { unsupported(); }
VornReturnCode VornCoreLocalFactorPort::recoverPersonalFactor() { unsupported(); }
VornReturnCode VornCoreLocalFactorPort::removeTheVux(const OptChars&) { unsupported(); }
VornReturnCode VornCoreLocalFactorPort::forgetTheVux(const OptChars&) { unsupported(); }
VornReturnCode VornCoreLocalFactorPort::addComfortFactor(VornCoreRunPort&) { unsupported(); }
VornReturnCode VornCoreLocalFactorPort::removeComfortFactor(VornCoreRunPort&) { unsupported(); }

VornReturnCode VornCoreLocalFactorPort::verifyLocalFactor(VornCoreIdRecord&, VornCoreEnginePort&, VornObjectParameter,
                                                          bool, bool) {
    unsupported();
}
VornLocalFactorIndex VornCoreLocalFactorPort::createLocalFactor(VornCoreIdRecord&, VornCoreEnginePort&, std::int32_t,
                                                                VornObjectParameter, AuthVectorType,
                                                                VornObjectParameter) {
    unsupported();
}
void VornCoreLocalFactorPort::createLocalFactorHome(VornCoreIdRecord&, VornCoreEnginePort&, AuthVectorType) {
    unsupported();
}
std::shared_ptr<VornLocalFactorExchange> VornCoreLocalFactorPort::getPersonalFactorSecret(std::int32_t, std::int32_t) {
    unsupported();
}
VornReturnCode VornCoreLocalFactorPort::askVuxLF(std::int32_t, std::int32_t, const OptBytes&, const ActionRecords&,
                                                 VornCoreRunPort&, VornCoreEnginePort&, const OptChars&) {
    unsupported();
}
void VornCoreLocalFactorPort::doRecoverPersonalFactor(bool, const std::vector<CharArray>&) { unsupported(); }
void VornCoreLocalFactorPort::changeMyHomeVux(const VornCoreIdRecord*, const OptChars&, const std::optional<std::string>&,
                                              const std::optional<std::string>&) {
    unsupported();
}
void VornCoreLocalFactorPort::initVornEncryption() { unsupported(); }
void VornCoreLocalFactorPort::doBackwardVornSharedSecretSync(VornCoreActionRecord&, VornCoreLocalLink&, const OptChars&) {
    unsupported();
}
OptBytes VornCoreLocalFactorPort::doVornPrimaryDecryption(const OptBytes&, VornCoreLocalLink&) { unsupported(); }
VornReturnCode VornCoreLocalFactorPort::beginReplicaLfVerification(VornCoreIdRecord&, VornCoreEnginePort&, bool,
                                                                  VornObjectParameter) {
    unsupported();
}
VornReturnCode VornCoreLocalFactorPort::readReplicaLfVerdicts(VornCoreIdRecord&, VornCoreEnginePort&,
                                                                  VornObjectParameter) {
    unsupported();
}
OptBytes VornCoreLocalFactorPort::doVornEncryption(const OptBytes&, const OptBytes&, std::int64_t) { unsupported(); }
OptBytes VornCoreLocalFactorPort::doVornDecryption(const OptBytes&, const OptBytes&, std::int64_t, std::int64_t) {
    unsupported();
}
VornReturnCode VornCoreLocalFactorPort::doSynchronizeReplica(const ActionRecords&, bool, VornCoreEnginePort&) {
    unsupported();
}

std::unique_ptr<VornCoreLocalFactorPort> VornCoreLocalFactorPort::create(VornCoreRunPort& core, std::int32_t position,
                                                                         std::int32_t index, const VornCoreEnv& env) {
    const auto factory = ref.get();
    if (factory) {
        return factory->create(core, position, index, env);
    }
    return std::make_unique<NoLocalFactors>(core);
}

}  // namespace vorn
