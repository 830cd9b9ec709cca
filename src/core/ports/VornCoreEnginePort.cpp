#include "core/ports/VornCoreEnginePort.h"

#include "core/ports/VornCoreRunEngine.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {
}  // namespace

VornCoreEnginePort& VornCoreEnginePort::of(VornCoreRunEngine& engine) {
    auto* port = dynamic_cast<VornCoreEnginePort*>(&engine);
    if (port == nullptr) {
        unsupported();
    }
    return *port;
}

VornCoreRunPort& VornCoreEnginePort::getVornCore() const { unsupported(); }
OptChars VornCoreEnginePort::getSpid() const { unsupported(); }
void VornCoreEnginePort::setSpid(const OptChars&) { unsupported(); }
const OptChars& VornCoreEnginePort::getSecSpid() const { unsupported(); }
std::shared_ptr<VornCoreIdRecord> VornCoreEnginePort::getActIdRecord() const { unsupported(); }
std::shared_ptr<VornCoreIdRecord> VornCoreEnginePort::getActSecIdRecord() const { unsupported(); }
std::int32_t VornCoreEnginePort::getExtObjectIndex() const { unsupported(); }
VornReturnCode VornCoreEnginePort::getStatusVorn() const { unsupported(); }
void VornCoreEnginePort::setStatusVorn(VornReturnCode) { unsupported(); }
VornObjectMethod VornCoreEnginePort::getoMethod() const { unsupported(); }
void VornCoreEnginePort::setoMethod(VornObjectMethod) { unsupported(); }
EOPTypeName VornCoreEnginePort::getoType() const { unsupported(); }
void VornCoreEnginePort::setoType(EOPTypeName) { unsupported(); }
bool VornCoreEnginePort::isAsked() const { unsupported(); }
void VornCoreEnginePort::setAsked() { unsupported(); }
bool VornCoreEnginePort::isEnforcedDelete() const { unsupported(); }
VornCoreLocalFactorPort& VornCoreEnginePort::getLocalFactorMain() { unsupported(); }
VornCoreExtObjectPort& VornCoreEnginePort::getExtObjects() { unsupported(); }
std::vector<CharArray> VornCoreEnginePort::getSxSpid() const { unsupported(); }
void VornCoreEnginePort::addSxSpid(const OptChars&) { unsupported(); }
VornCoreRunPort* VornCoreEnginePort::getSecondaryVornCore() const { unsupported(); }
void VornCoreEnginePort::setSecondaryVornCore(VornCoreRunPort*) { unsupported(); }
void VornCoreEnginePort::setPrimaryVornCore(VornCoreRunPort*) { unsupported(); }
void VornCoreEnginePort::setReplicaIdentityLinkInit(bool) { unsupported(); }
void VornCoreEnginePort::setReplicaDelete(bool) { unsupported(); }
void VornCoreEnginePort::setMyRevocation(bool) { unsupported(); }
void VornCoreEnginePort::setSecondaryUpdate(bool) { unsupported(); }
void VornCoreEnginePort::setValueK(const OptBytes&) { unsupported(); }
void VornCoreEnginePort::setValuePK(const OptBytes&) { unsupported(); }
std::shared_ptr<VornCoreActionRecord> VornCoreEnginePort::getActionInputRecord() const { unsupported(); }
std::vector<std::shared_ptr<VornCoreActionRecord>> VornCoreEnginePort::getAllActionInputRecords() const { unsupported(); }
void VornCoreEnginePort::addActionInputRecord(std::shared_ptr<VornCoreActionRecord>) { unsupported(); }
void VornCoreEnginePort::setActionInputRecord(std::shared_ptr<VornCoreActionRecord>) { unsupported(); }
const std::vector<std::shared_ptr<VornCoreActionRecord>>& VornCoreEnginePort::getAllSecActionInputRecords() const { unsupported(); }
VornCoreActionRecord& VornCoreEnginePort::getActionOutputRecord() { unsupported(); }
void VornCoreEnginePort::setActionOutputRecord(std::shared_ptr<VornCoreActionRecord>) { unsupported(); }
void VornCoreEnginePort::addActionOutputRecord(std::shared_ptr<VornCoreActionRecord>) { unsupported(); }
void VornCoreEnginePort::cleanOutputActionRecord() { unsupported(); }
void VornCoreEnginePort::cleanInputAuthVector() { unsupported(); }
void VornCoreEnginePort::addInputAuthVector(std::shared_ptr<VornCoreAuthVector>) { unsupported(); }
void VornCoreEnginePort::setPrimaryErrorTransfer(bool) { unsupported(); }
std::shared_ptr<VornCoreWaitControlRecord> VornCoreEnginePort::getWaitingControl() const { unsupported(); }
void VornCoreEnginePort::setWaitingControl(std::shared_ptr<VornCoreWaitControlRecord>) { unsupported(); }
void VornCoreEnginePort::setAokPostponedExtObject(EOPTypeName, VornObjectMethod) { unsupported(); }
void VornCoreEnginePort::resetAokPostponedExtObject(EOPTypeName, VornObjectMethod) { unsupported(); }
void VornCoreEnginePort::confirmOffLineAuthReference(VornCoreIdRecord&) { unsupported(); }
void VornCoreEnginePort::confirmOffLineAuthReferenceFailure(VornCoreIdRecord&) { unsupported(); }
void VornCoreEnginePort::setFinalGuiSignals(VornReturnCode) { unsupported(); }

void VornCoreEnginePort::prepareLocalLinkAntiAttack(const VornCoreIdRecord*, const OptBytes&, AuthVectorType,
                                                    std::int32_t) {
    unsupported();
}
void VornCoreEnginePort::prepareLocalLinkAntiAttackReference(const VornCoreIdRecord*, const OptBytes&,
                                                             AuthVectorType, std::int32_t) {
    unsupported();
}
void VornCoreEnginePort::removeLocalLinkAntiAttackReference(AuthVectorType, std::int32_t) { unsupported(); }
std::shared_ptr<VornCoreAuthVectorResult> VornCoreEnginePort::getAuthVectorResultItem(AuthVectorType) const {
    unsupported();
}
void VornCoreEnginePort::setLfReferenceStatus(VornReturnCode) { unsupported(); }
VornReturnCode VornCoreEnginePort::getLfReferenceStatus() const { return VornReturnCode::VORN_RC_UNKNOWN; }
void VornCoreEnginePort::setReplicaRfSync(bool) { unsupported(); }
void VornCoreEnginePort::doUpdateAllObjects(VornCoreIdRecord&, VornCoreLocalLink*, bool, bool) { unsupported(); }
void VornCoreEnginePort::doSynchronizeAllObjects(VornCoreIdRecord&, VornCoreLocalLink*) { unsupported(); }

}  // namespace vorn
