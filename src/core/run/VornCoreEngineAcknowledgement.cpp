// VornCoreEngine: the final acknowledgement and the object steps postponed to it.
#include "core/run/VornCoreEngine.h"

#include "core/run/VornCoreEngineInternal.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ final acknowledgement

void VornCoreEngine::aok(const KELMARresponse& response) {
    using ObjType = EOPTypeName;
    using ObjMethod = VornObjectMethod;
    cleanActionParameters();
    if (!actIdRecord_ || profileOf(*actIdRecord_).getMethodIndex() != apType_) {
        unsupported();
    }
    requireVariant(apType_);
    VornCoreIdRecord& record = *actIdRecord_;
    const std::int32_t result = authProtocol_->aok(record, *vornCore_, response);
    record.updateVuxUrl(vornCore_->getVuxUrl());
    if (result != 1) {
        // A check of the exchange failed: nothing is confirmed, and the run
        // does not end in success whatever the server's status says.
        statusVorn_ = VornReturnCode::VORN_RC_ERR;
        return;
    }
    vornCore_->getMemory().incrementValidityCount(record);
    cleanInputAuthVector();
    localFactorMain_->confirmRfChangeSuccess(record, *this);
    spid_ = record.getSpid();
    doUpdateAllObjects(record, nullptr, true, true);
    readVuxSwVersionName();
    confirmSwUpgrade(record);
    if (aokPostponedExtObject_) {
        for (std::size_t i = 0; i < aokPostponedExtObjectTypes_.size(); ++i) {
            const ObjType type = aokPostponedExtObjectTypes_[i];
            const ObjMethod method = aokPostponedExtObjectMethods_[i];
            if (type == ObjType::EOP_TYPE_0_VORN_MGMT) {
                switch (method.id()) {
                    case ObjMethod::VOM_INIT:
                    case ObjMethod::VOM_IDENTITY_LINK_WITH_INIT:
                    case ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT:
                        extObjects_->verifyOrCreateLfOnAck(record, *this);
                        break;
                    case ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY:
                        extObjects_->takeCreateRoomAnswer(*this);
                        break;
                    case ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY:
                        extObjects_->takeEnterRoomAnswer(*this);
                        break;
                    case ObjMethod::VOM_VERIFY_LF:
                    case ObjMethod::VOM_VERIFY_MESSAGE:
                    case ObjMethod::VOM_SMS_PROOFING:
                        if (outVersion() >= 8) {
                            extObjects_->verifyOrCreateLfOnAck(record, *this);
                        } else {
                            extObjects_->verifyLfOnAck(record, *this);
                        }
                        break;
                    case ObjMethod::VOM_VORN_LOCAL_LINK:
                        extObjects_->handSecretToSecondary(record, *this, false);
                        break;
                    case ObjMethod::VOM_VORN_IDENTITY_LINK_END:
                        extObjects_->identityLinkEnd(record, *this, response);
                        break;
                    default:
                        unsupported();
                }
            } else if (type == ObjType::EOP_TYPE_1_CRYPTO) {
                switch (method.id()) {
                    case ObjMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF:
                    case ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_LF:
                    case ObjMethod::VOM_AUTHENTICATED_READ_KEY_WITH_LF:
                    case ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF:
                        extObjects_->verifyOrCreateLfOnAck(record, *this);
                        break;
                    default:
                        unsupported();
                }
            } else if (type == ObjType::EOP_TYPE_2_TEMPLATE && method == ObjMethod::VOM_INIT) {
                extObjects_->createTemplateInitFactors(record, *this);
            } else {
                unsupported();
            }
        }
    }
    clearExtObjectTemporaryFlags();
}

}  // namespace vorn
