// VornCoreEngine: the extended use, the dispatch of its action records and its wait rounds.
#include "core/run/VornCoreEngine.h"

#include "core/run/VornCoreEngineInternal.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/client/IdRecordStatusType.h"

namespace vorn {

using namespace engine_detail;

// ------------------------------------------------------------------ extended use and wait rounds

namespace {

bool isSynchronisation(VornObjectMethod method) {
    using ObjMethod = VornObjectMethod;
    switch (method.id()) {
        case ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF:
        case ObjMethod::VOM_SYNCHRONIZE_NEW_LF:
        case ObjMethod::EOM_SYNCHRONIZE_MERGED_LF:
        case ObjMethod::EOM_SYNCHRONIZE_DELETED_LF:
        case ObjMethod::EOM_SYNCHRONIZE_DELETED_LF_SP_ITEM:
        case ObjMethod::VOM_CONFIRM_LF_SYNCHRONIZATION:
        case ObjMethod::VOM_SYNCHRONIZE_CHANGED_LF_REFERENCE:
        case ObjMethod::VOM_SYNCHRONIZE_REPLICA_SECRET_REFRESH:
        case ObjMethod::VOM_SYNCHRONIZE_GET_VORN_MAP:
        case ObjMethod::VOM_SYNCHRONIZE_UPDATE_VORN_MAP:
        case ObjMethod::VOM_SYNCHRONIZE_VUX_LIST:
        case ObjMethod::VOM_SYNCHRONIZE_REVOKED_VORN:
        case ObjMethod::VOM_SYNCHRONIZE_ACTIVATED_VORN:
        case ObjMethod::VOM_SYNCHRONIZE_DEACTIVATED_VORN:
        case ObjMethod::VOM_SYNCHRONIZE_MY_REVOCATION:
        case ObjMethod::VOM_SYNCHRONIZE_REVOKED_LINKED_VORN:
        case ObjMethod::VOM_SYNCHRONIZE_ACTIVATED_LINKED_VORN:
        case ObjMethod::VOM_SYNCHRONIZE_DEACTIVATED_LINKED_VORN:
        case ObjMethod::VOM_SYNCHRONIZE_IDENTITY_LINKED_USER_DATA:
        case ObjMethod::VOM_SYNCHRONIZE_ONE_TIME_LINKED_USER_DATA:
        case ObjMethod::VOM_SYNCHRONIZE_REMOTE_VUX_LIST:
        case ObjMethod::VOM_SYNCHRONIZE_REMOVED_VUX:
        case ObjMethod::VOM_SYNCHRONIZE_PERSONAL_FACTOR_REVOCATION:
        case ObjMethod::EOM_SYNCHRONIZE_XOBJECT:
        case ObjMethod::EOM_SYNCHRONIZE_SHADOW_XOBJECT:
        case ObjMethod::VOM_SYNCHRONIZE_PING:
        case ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL:
            return true;
        default:
            return false;
    }
}

// The statuses after which a wait round is followed by another one.
bool continuesWaiting(VornReturnCode status) {
    using RetCode = VornReturnCode;
    switch (status.id()) {
        case RetCode::VORN_RC_OK:
        case RetCode::VORN_RC_AU:
        case RetCode::VORN_RC_NAU:
        case RetCode::VUX_RC_MET:
        case RetCode::VUX_RC_MCT:
        case RetCode::VORN_RC_KO:
        case RetCode::VORN_RC_BLR:
        case RetCode::VORN_RC_COR:
        case RetCode::VORN_RC_ULF:
        case RetCode::VORN_RC_LLF:
        case RetCode::VORN_RC_DLV:
        case RetCode::VORN_RC_WFC:
        case RetCode::VORN_RC_URM:
        case RetCode::VORN_RC_ICF:
        case RetCode::VUX_RC_ADM:
        case RetCode::VUX_RC_MAD:
        case RetCode::VORN_RC_UTR:
        case RetCode::VORN_RC_UNKNOWN:
        case RetCode::VORN_RC_GRR:
        case RetCode::VORN_RC_DGR:
        case RetCode::VORN_RC_FLS:
        case RetCode::VORN_RC_DSV:
        case RetCode::VORN_RC_RHE:
        case RetCode::VORN_RC_ERR:
            return true;
        default:
            return false;
    }
}

bool isObjectType(EOPTypeName type) {
    using ObjType = EOPTypeName;
    return type == ObjType::EOP_TYPE_0_VORN_MGMT || type == ObjType::EOP_TYPE_1_CRYPTO || type == ObjType::EOP_TYPE_2_TEMPLATE ||
           type == ObjType::EOP_TYPE_3_BROWSER_CONTROL;
}

}  // namespace

VornCoreEngine::Request VornCoreEngine::xu1(const KELMARresponse& response) {
    if (!response.getXu1()) {
        unsupported();
    }
    const Xu1Type& xu1 = *response.getXu1();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    const auto reply = [&] { return statusReply<Xu1RType>(getStatusVorn(), &KELMARrequest::setXu1R); };
    if (belowVersionFloor()) {
        statusVorn_ = VornReturnCode::VORN_RC_UV;
        return reply();
    }
    spid_ = R5.doVornSpId(xu1.getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    index_ = selectIndex();
    vornCore_->getIO().showDisplay(spid_, vornCore_->getGuiControl(), index_);
    oMethod_ = R5.doVornExMethod(xu1.getExMethod());
    extObjectName_ = R5.doVornExtObjectName(xu1.getExtObjectName());
    actIdRecord_ = memory.findRecord(spid_, index_);
    if (!actIdRecord_ || isGone(actIdRecord_->getIdStatus())) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    if (isRefused(AOType::AO_XUSE)) {
        return refuseRequest_;
    }
    // An expired identity is refused only by the older servers.
    if (!VornCoreMath::isUidValid(profileOf(*actIdRecord_)) && outVersion() <= 5) {
        statusVorn_ = VornReturnCode::VORN_RC_UI;
        return reply();
    }
    apType_ = profileOf(*actIdRecord_).getMethodIndex();
    requireVariant(apType_);
    const auto opening = authProtocol_->iu1(*actIdRecord_);
    if (!opening || !opening->getIu1R()) {
        unsupported();
    }
    if (outVersion() >= 6) {
        extObjects_->evalSyncVornMaps(*this);
    }
    const Iu1RType& iu1r = *opening->getIu1R();
    auto part = std::make_shared<Xu1RType>();
    part->setStatusVorn(iu1r.getStatusVorn());
    part->setUid(iu1r.getUid());
    part->setRs2(iu1r.getRs2());
    part->setDhpuk1(iu1r.getDhpuk1());
    if (apType_ == APTypeName::AP_6_UKP3) {
        part->setVornCommit(iu1r.getVornCommit());
    }
    if (outVersion() >= 7) {
        part->setVornInputType(iu1r.getVornInputType());
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setXu1R(std::move(part));
    return request;
}

VornCoreEngine::Request VornCoreEngine::xu2(const KELMARresponse& response, bool prepareBindingVectors) {
    if (!response.getXu2()) {
        unsupported();
    }
    const Xu2Type& xu2 = *response.getXu2();
    statusVorn_ = VornReturnCode::VORN_RC_OK;
    cleanActionParameters();
    const auto reply = [&] { return statusReply<Xu2RType>(getStatusVorn(), &KELMARrequest::setXu2R); };
    const OptChars stepSpid = R5.doVornSpId(xu2.getSpId());
    VornCoreMemory& memory = vornCore_->getMemory();
    actIdRecord_ = memory.findRecord(stepSpid, index_);
    if (!actIdRecord_ || actIdRecord_->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_EMPTY_CYID) {
        statusVorn_ = VornReturnCode::VORN_RC_USP;
        return reply();
    }
    if (actIdRecord_->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        statusVorn_ = VornReturnCode::VUX_RC_LI;
        return reply();
    }
    if (!VornCoreMath::isSpidEqual(spid_, actIdRecord_->getSpid())) {
        unsupported();
    }
    if (prepareBindingVectors) {
        prepareBinding(*actIdRecord_);
    }
    requireVariant(apType_);
    authProtocol_->xu2check(*actIdRecord_, response, prepareBindingVectors);
    doUpdateAllObjects(*actIdRecord_, nullptr, true, true);
    readVuxSwVersionName();
    RecordPtr working = VornCoreIdRecord::newIdRecord();
    const ActionRecords received = allActionInputRecords_;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (const auto found = dispatchXu2(*received[i], i == 0, stepSpid)) {
            working = found;
        }
    }
    if (getStatusVorn() != VornReturnCode::VORN_RC_OK) {
        return reply();
    }
    if (!allActionInputRecords_.empty() &&
        getActionInputRecord()->getAction() == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        extObjects_->replicaIdentityLink(*actIdRecord_, *this, false);
    }
    if (const auto confirmation = localFactorMain_->getLfConfirmation()) {
        addActionOutputRecord(confirmation);
    }
    if (outVersion() >= 6) {
        preparePushNotificationToken();
        addVornSwVersionName();
    }
    auto part = authProtocol_->xu2(*actIdRecord_, response, oMethod_);
    if (oType_ == EOPTypeName::EOP_TYPE_0_VORN_MGMT) {
        if (oMethod_ == VornObjectMethod::VOM_SMS_PROOFING) {
            extObjects_->sendProofSms(*working, *this,
                                        authProtocol_->getAuthVectorResult(AuthVectorType::AUTH_VECTOR_ITEM_SMS_BINDING).get());
        }
    } else if (!isObjectType(oType_) && oType_ != EOPTypeName::EOP_TYPE_UNKNOWN) {
        unsupported();
    }
    if (getStatusVorn() != VornReturnCode::VORN_RC_OK) {
        part->setStatusVorn(R5.doR5StatusVORN(getStatusVorn()));
    }
    auto request = std::make_shared<KELMARrequest>();
    request->setXu2R(std::move(part));
    return request;
}

// One received action record of an extended use: finds the identity and the
// object it addresses, checks the right and runs the object's method. Returns
// the identity record it worked on, or none.
VornCoreEngine::RecordPtr VornCoreEngine::dispatchXu2(const VornCoreActionRecord& r, bool first,
                                                      const OptChars& stepSpid) {
    using ObjType = EOPTypeName;
    using ObjParam = VornObjectParameter;
    if (r.isActionParameter(ObjParam::VO_PAR_OBJECT_NAME) && !VornCoreMath::isExtObjectNameEqual(extObjectName_, r.getObjectName())) {
        unsupported();
    }
    EOPTypeName type = ObjType::EOP_TYPE_UNKNOWN;
    if (r.isActionParameter(ObjParam::VO_PAR_OBJECT_TYPE)) {
        type = r.getObjectType();
        if (first) {
            oType_ = type;
        }
    }
    const VornObjectMethod method = first ? oMethod_ : r.getAction();
    VornCoreMemory& memory = vornCore_->getMemory();
    RecordPtr record = r.isActionParameter(ObjParam::VO_PAR_OBJECT_OWNER_NAME)
                           ? memory.findRecord(r.getObjectOwnerName(), index_)
                           : memory.findExtObjectRecord(extObjectName_, type, method, stepSpid, index_);
    extObjectIndex_ = VornCoreMath::findExtObject(extObjectName_, type, method, record.get());
    if (type == ObjType::EOP_TYPE_UNKNOWN && record) {
        type = extObjectIndex_ == VornCoreMath::EXT_STATIC
                   ? EOPTypeName(ObjType::EOP_TYPE_0_VORN_MGMT)
                   : VornCoreMath::getExtObjectType(record->getExtObjectProfile(extObjectIndex_).get());
    }
    newExtObject_ = false;
    bool skip = false;
    if (!record) {
        if (isObjectType(type)) {
            if (method == VornObjectMethod::VOM_INIT) {
                record = actIdRecord_;
            } else if ((isSynchronisation(method) && method != VornObjectMethod::EOM_SYNCHRONIZE_DELETED_LF) ||
                       method == VornObjectMethod::VOM_SYNCHRONIZE_REVOKED_LF) {
                skip = true;
            } else {
                statusVorn_ = VornReturnCode::VORN_RC_NEO;
            }
        } else if (type == ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO || type == ObjType::IDO_TYPE_LOCAL_FACTOR_LINK ||
                   type == ObjType::IDO_TYPE_XOBJECT_PARAMS) {
            skip = true;
        } else if (type == ObjType::EOP_TYPE_UNKNOWN) {
            if (isSynchronisation(method) || first) {
                skip = true;
            } else {
                statusVorn_ = VornReturnCode::VORN_RC_NEO;
            }
        } else {
            unsupported();
        }
    }
    if (getStatusVorn() == VornReturnCode::VORN_RC_NEO || skip || !record) {
        return nullptr;
    }
    // A built-in object serves only the identity of the run's own provider;
    // another provider's identity needs the right granted to this one.
    const bool allowed = extObjectIndex_ == VornCoreMath::EXT_STATIC
                             ? VornCoreMath::isSpidEqual(spid_, record->getSpid())
                             : VornCoreMath::canMethodBeExecuted(spid_, method, *record, extObjectIndex_);
    if (!allowed) {
        statusVorn_ = VornReturnCode::VORN_RC_NER;
        return record;
    }
    if (type == ObjType::EOP_TYPE_UNKNOWN) {
        return record;
    }
    if (type == ObjType::IDO_TYPE_LOCAL_FACTOR_SYNCHRO || type == ObjType::IDO_TYPE_LOCAL_FACTOR_LINK ||
        type == ObjType::IDO_TYPE_XOBJECT_PARAMS) {
        unsupported();
    }
    if (type == ObjType::EOP_TYPE_0_VORN_MGMT && method == VornObjectMethod::VOM_REPLICA_IDENTITY_LINK) {
        return record;
    }
    extObjects_->xu2(type, method, *record, *this);
    return record;
}

VornCoreEngine::Request VornCoreEngine::xuw(const KELMARresponse& response) {
    if (!actIdRecord_) {
        unsupported();
    }
    // Before the message is signed: the signature covers the status the message carries.
    if (getStatusVorn() == VornReturnCode::VORN_RC_UNKNOWN) {
        statusVorn_ = VornReturnCode::VORN_RC_OK;
    }
    auto part = authProtocol_->xuw(*actIdRecord_, response);
    if (newExtObject_) {
        part->setExtObject(std::make_shared<ExtObjectType>(extObject_));
    }
    part->setStatusVorn(R5.doR5StatusVORN(getStatusVorn()));
    auto request = std::make_shared<KELMARrequest>();
    request->setXuw(std::move(part));
    if (!vornCore_->getAuthId()) {
        unsupported();
    }
    request->setAuthId(R5.doR5Authid(vornCore_->getAuthId()));
    return request;
}

VornCoreEngine::Request VornCoreEngine::xuwr(const KELMARresponse& response) {
    if (!response.getXuwr() || !actIdRecord_) {
        unsupported();
    }
    cleanActionParameters();
    cleanInputAuthVector();
    authProtocol_->xuwrCheck(*actIdRecord_, response);
    if (waitingControl_) {
        extObjects_->xuwr(waitingControl_->getPersonalObjectType(), waitingControl_->getPersonalObjectMethod(),
                          *actIdRecord_, *this, response);
    }
    if (continuesWaiting(getStatusVorn())) {
        confirmSwUpgrade(*actSecIdRecord_);
        return nullptr;
    }
    auto part = std::make_shared<XuwType>();
    part->setStatusVorn(R5.doR5StatusVORN(getStatusVorn()));
    auto request = std::make_shared<KELMARrequest>();
    request->setXuw(std::move(part));
    return request;
}

}  // namespace vorn
