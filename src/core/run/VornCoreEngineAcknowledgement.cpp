// VornCoreEngine: the final acknowledgement and the object steps postponed to it.
#include "core/run/VornCoreEngine.h"

#include "core/run/VornCoreEngineInternal.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ final acknowledgement

void VornCoreEngine::aok(const KELMARresponse& response) {
    using E = EOPTypeName;
    using M = VornObjectMethod;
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
    if (aokPosponedExtObject_) {
        for (std::size_t i = 0; i < aokPosponedExtObjectTypes_.size(); ++i) {
            const E type = aokPosponedExtObjectTypes_[i];
            const M method = aokPosponedExtObjectMethods_[i];
            if (type == E::EOP_TYPE_0_VORN_MGMT) {
                switch (method.id()) {
                    case M::VOM_INIT:
                    case M::VOM_IDENTITY_LINK_WITH_INIT:
                    case M::VOM_ONE_TIME_LINK_WITH_INIT:
                        extObjects_->verifyLocalFactorWithInit2(record, *this);
                        break;
                    case M::VOM_CREATE_MEETING_ROOM_BY_STORY:
                        extObjects_->createMeetingRoomByStory2(*this);
                        break;
                    case M::VOM_ENTER_MEETING_ROOM_BY_STORY:
                        extObjects_->enterMeetingRoomByStory2(*this);
                        break;
                    case M::VOM_VERIFY_LF:
                    case M::VOM_VERIFY_MESSAGE:
                    case M::VOM_SMS_PROOFING:
                        if (outVersion() >= 8) {
                            extObjects_->verifyLocalFactorWithInit2(record, *this);
                        } else {
                            extObjects_->verifyLocalFactor2(record, *this);
                        }
                        break;
                    case M::VOM_VORN_LOCAL_LINK:
                        extObjects_->primaryLocalLink2(record, *this, false);
                        break;
                    case M::VOM_VORN_IDENTITY_LINK_END:
                        extObjects_->identityLinkEnd(record, *this, response);
                        break;
                    default:
                        unsupported();
                }
            } else if (type == E::EOP_TYPE_1_CRYPTO) {
                switch (method.id()) {
                    case M::VOM_AUTHENTICATED_ENCRYPT_WITH_LF:
                    case M::VOM_AUTHENTICATED_DECRYPT_WITH_LF:
                    case M::VOM_AUTHENTICATED_READ_KEY_WITH_LF:
                    case M::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF:
                        extObjects_->verifyLocalFactorWithInit2(record, *this);
                        break;
                    default:
                        unsupported();
                }
            } else if (type == E::EOP_TYPE_2_TEMPLATE && method == M::VOM_INIT) {
                extObjects_->templateInit2(record, *this);
            } else {
                unsupported();
            }
        }
    }
    clearExtObjectTemporaryFlags();
}

}  // namespace vorn
