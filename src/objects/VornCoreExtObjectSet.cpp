#include "objects/VornCoreExtObjectSet.h"

#include <string>

#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/ports/VornCoreRunPort.h"
#include "objects/VornCoreExtObjectMethods.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using ObjType = EOPTypeName;
using ObjMethod = VornObjectMethod;
using Op = VornCoreExtObjectSet::Operation;
using Phase = VornCoreExtObjectSet::Phase;

VornCoreEnginePort& port(VornCoreRunEngine& engine) { return VornCoreEnginePort::of(engine); }

// The handlers installed at start-up: the four method tables, every profile
// accepted, and a new set of objects for each run.
class Handlers : public VornCoreExtObjectHandlers {
public:
    bool isMethodSupported(EOPTypeName type, VornObjectMethod method) const override {
        return VornCoreExtObjectMethods::isMethodSupported(type, method);
    }
    bool verifySecurityProfile(EOPTypeName /*type*/, const VornCoreExtObjectProfile& /*profile*/) const override {
        return true;
    }
    std::unique_ptr<VornCoreExtObjectPort> newObjectPort() const override {
        return std::make_unique<VornCoreExtObjectSet>();
    }
};

Op xu2Management(ObjMethod method, std::int32_t outVersion) {
    switch (method) {
        case ObjMethod::VOM_INIT:
            return Op::PREPARE_LF_INIT;
        case ObjMethod::VOM_VERIFY_LF:
        case ObjMethod::VOM_VERIFY_MESSAGE:
            return outVersion >= 8 ? Op::PREPARE_LF_INIT : Op::TAKE_VERIFY_LF_REQUEST;
        case ObjMethod::VOM_SMS_PROOFING:
            return Op::ADD_SMS_BINDING_VECTOR;
        case ObjMethod::VOM_RECOVER_PERSONAL_FACTOR:
            return Op::START_LF_RECOVERY;
        case ObjMethod::VOM_READ:
            return Op::READ;
        case ObjMethod::VOM_LIST:
            return Op::LIST;
        case ObjMethod::VOM_ENABLE_LOCAL_INPUT:
            return Op::ENABLE_LOCAL_INPUT;
        case ObjMethod::VOM_DISABLE_LOCAL_INPUT:
            return Op::DISABLE_LOCAL_INPUT;
        case ObjMethod::VOM_IDENTITY_LINK:
        case ObjMethod::VOM_IDENTITY_LINK_WITH_INIT:
        case ObjMethod::VOM_DELETE_IDENTITY_LINK:
        case ObjMethod::VOM_ONE_TIME_LINK:
        case ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT:
            return Op::IDENTITY_LINK;
        case ObjMethod::VOM_REPLICA_IDENTITY_LINK:
            return Op::NOTHING;
        case ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY:
        case ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY:
        case ObjMethod::VOM_VORN_LOCAL_LINK:
            return Op::LOCAL_LINK_FIRST;
        default:
            return Op::UNSUPPORTED;
    }
}

Op aokManagement(ObjMethod method, std::int32_t outVersion) {
    switch (method) {
        case ObjMethod::VOM_INIT:
        case ObjMethod::VOM_IDENTITY_LINK_WITH_INIT:
        case ObjMethod::VOM_ONE_TIME_LINK_WITH_INIT:
            return Op::VERIFY_OR_CREATE_LF_ON_ACK;
        case ObjMethod::VOM_VERIFY_LF:
        case ObjMethod::VOM_VERIFY_MESSAGE:
        case ObjMethod::VOM_SMS_PROOFING:
            return outVersion > 7 ? Op::VERIFY_OR_CREATE_LF_ON_ACK : Op::VERIFY_LF_ON_ACK;
        case ObjMethod::VOM_VORN_IDENTITY_LINK_END:
            return Op::IDENTITY_LINK_END;
        case ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY:
        case ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY:
        case ObjMethod::VOM_VORN_LOCAL_LINK:
            return Op::LOCAL_LINK_SECOND;
        default:
            return Op::UNSUPPORTED;
    }
}

Op xuwrManagement(ObjMethod method) {
    switch (method) {
        case ObjMethod::VOM_INIT:
            return Op::FINISH_INIT_LF;
        case ObjMethod::VOM_VERIFY_LF:
        case ObjMethod::VOM_VERIFY_MESSAGE:
            return Op::FINISH_VERIFY_LOCAL_FACTOR;
        case ObjMethod::VOM_SMS_PROOFING:
            return Op::FINISH_SMS_PROOFING;
        case ObjMethod::VOM_VORN_LOCAL_LINK:
        case ObjMethod::EOM_VORN_LOCAL_LINK_2:
        case ObjMethod::VOM_VORN_LOCAL_LINK_WAIT:
        case ObjMethod::VOM_CONFIRM_REPLICA:
            return Op::LOCAL_LINK_WAIT;
        default:
            return Op::UNSUPPORTED;
    }
}

// The crypto object's methods that verify a factor come back at the final
// acknowledgement to the management object's second half.
bool isCryptoWithFactor(ObjMethod method) {
    return method == ObjMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF || method == ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_LF ||
           method == ObjMethod::VOM_AUTHENTICATED_READ_KEY_WITH_LF || method == ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF;
}

}  // namespace

std::string_view VornCoreExtObjectSet::name(Operation operation) {
    switch (operation) {
        case Op::UNSUPPORTED: return "unsupported";
        case Op::NOTHING: return "nothing";
        case Op::PREPARE_LF_INIT: return "prepareLfInit";
        case Op::TAKE_VERIFY_LF_REQUEST: return "takeVerifyLfRequest";
        case Op::VERIFY_OR_CREATE_LF_ON_ACK: return "verifyOrCreateLfOnAck";
        case Op::VERIFY_LF_ON_ACK: return "verifyLfOnAck";
        case Op::FINISH_INIT_LF: return "finishInitLf";
        case Op::FINISH_VERIFY_LOCAL_FACTOR: return "finishVerifyLocalFactor";
        case Op::ADD_SMS_BINDING_VECTOR: return "addSmsBindingVector";
        case Op::FINISH_SMS_PROOFING: return "finishSmsProofing";
        case Op::START_LF_RECOVERY: return "startLfRecovery";
        case Op::READ: return "read";
        case Op::LIST: return "list";
        case Op::ENABLE_LOCAL_INPUT: return "enableLocalInput";
        case Op::DISABLE_LOCAL_INPUT: return "disableLocalInput";
        case Op::IDENTITY_LINK: return "identityLink";
        case Op::IDENTITY_LINK_END: return "identityLinkEnd";
        case Op::LOCAL_LINK_FIRST: return "localLinkFirst";
        case Op::LOCAL_LINK_SECOND: return "localLinkSecond";
        case Op::LOCAL_LINK_WAIT: return "localLinkWait";
    }
    return "unsupported";
}

VornCoreExtObjectSet::Operation VornCoreExtObjectSet::operationFor(Phase phase, EOPTypeName type,
                                                                 VornObjectMethod method, std::int32_t outVersion) {
    if (type == ObjType::EOP_TYPE_1_CRYPTO && phase == Phase::AOK && isCryptoWithFactor(method)) {
        return Op::VERIFY_OR_CREATE_LF_ON_ACK;
    }
    if (type != ObjType::EOP_TYPE_0_VORN_MGMT) {
        return Op::UNSUPPORTED;
    }
    switch (phase) {
        case Phase::XU2:
            return xu2Management(method, outVersion);
        case Phase::AOK:
            return aokManagement(method, outVersion);
        case Phase::XUWR:
            return xuwrManagement(method);
    }
    return Op::UNSUPPORTED;
}

void VornCoreExtObjectSet::install() { VornCoreExtObjectHandlers::ref.set(handlers()); }

std::shared_ptr<const VornCoreExtObjectHandlers> VornCoreExtObjectSet::handlers() {
    static const auto installed = std::make_shared<const Handlers>();
    return installed;
}

VornCoreExtObjectSet& VornCoreExtObjectSet::of(VornCoreExtObjectPort& port) {
    auto* set = dynamic_cast<VornCoreExtObjectSet*>(&port);
    if (set == nullptr) {
        unsupported();
    }
    return *set;
}

void VornCoreExtObjectSet::run(Operation operation, VornObjectMethod method, VornCoreIdRecord& record,
                              VornCoreEnginePort& engine, const KELMARresponse* response) {
    VornCoreMgmtObject& m = management_;
    switch (operation) {
        case Op::UNSUPPORTED:
            unsupported();
        case Op::NOTHING:
            return;
        case Op::PREPARE_LF_INIT:
            return m.prepareLfInit(record, engine, true);
        case Op::TAKE_VERIFY_LF_REQUEST:
            return m.takeVerifyLfRequest(record, engine, ObjMethod::VOM_VERIFY_LF);
        case Op::VERIFY_OR_CREATE_LF_ON_ACK:
            return m.verifyOrCreateLfOnAck(record, engine);
        case Op::VERIFY_LF_ON_ACK:
            return m.verifyLfOnAck(record, engine);
        case Op::FINISH_INIT_LF:
            return m.finishInitLf(record, engine, *response);
        case Op::FINISH_VERIFY_LOCAL_FACTOR:
            return m.finishVerifyLocalFactor(record, engine, nullptr, response, VornObjectParameter::VOMP_NONE);
        case Op::ADD_SMS_BINDING_VECTOR:
            m.prepareLfInit(record, engine, true);
            return m.addSmsBindingVector(record, engine);
        case Op::FINISH_SMS_PROOFING:
            return m.finishSmsProofing(record, engine);
        case Op::START_LF_RECOVERY:
            return m.startLfRecovery(record, engine, true);
        case Op::READ:
            return m.read(record, engine);
        case Op::LIST:
            return m.list(record, engine);
        case Op::ENABLE_LOCAL_INPUT:
            return m.enableLocalInput(record, engine);
        case Op::DISABLE_LOCAL_INPUT:
            return m.disableLocalInput(record, engine);
        case Op::IDENTITY_LINK:
            return m.identityLink(record, engine);
        case Op::IDENTITY_LINK_END:
            return m.identityLinkEnd(record, engine, *response);
        case Op::LOCAL_LINK_FIRST:
            return m.getLocalLink().firstStep(method, record, engine);
        case Op::LOCAL_LINK_SECOND:
            return m.getLocalLink().secondStep(method, record, engine);
        case Op::LOCAL_LINK_WAIT:
            return m.getLocalLink().waitStep(method, record, engine, *response);
    }
}

bool VornCoreExtObjectSet::runOther(Phase phase, EOPTypeName type, VornObjectMethod method,
                                   VornCoreIdRecord& record, VornCoreEnginePort& engine,
                                   const KELMARresponse* response) {
    if (type == ObjType::EOP_TYPE_1_CRYPTO && phase == Phase::XU2) {
        VornCoreCryptoObject& c = crypto_;
        // The factor is verified first; the crypto answer goes in the same reply.
        const auto verify = [&] { management_.prepareLfInit(record, engine, true); };
        switch (method) {
            case ObjMethod::VOM_INIT: c.init(record, engine, false); return true;
            case ObjMethod::VOM_READ: c.read(record, engine); return true;
            case ObjMethod::VOM_DELETE: c.deleteObject(record, engine); return true;
            case ObjMethod::VOM_REFRESH_ENCRYPTION_KEYS: c.refreshEncryptionKeys(record, engine); return true;
            case ObjMethod::VOM_AUTHENTICATED_ENCRYPT: c.encrypt(record, engine); return true;
            case ObjMethod::VOM_AUTHENTICATED_DECRYPT: c.decrypt(record, engine); return true;
            case ObjMethod::VOM_AUTHENTICATED_READ_KEY: c.readKey(record, engine); return true;
            case ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY:
                c.decrypt(record, engine);
                c.readKey(record, engine);
                return true;
            case ObjMethod::VOM_AUTHENTICATED_ENCRYPT_WITH_LF:
                verify();
                c.encrypt(record, engine);
                return true;
            case ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_LF:
                verify();
                c.decrypt(record, engine);
                return true;
            case ObjMethod::VOM_AUTHENTICATED_READ_KEY_WITH_LF:
                verify();
                c.readKey(record, engine);
                return true;
            case ObjMethod::VOM_AUTHENTICATED_DECRYPT_WITH_READ_KEY_WITH_LF:
                verify();
                c.decrypt(record, engine);
                c.readKey(record, engine);
                return true;
            default: unsupported();
        }
    }
    if (type == ObjType::EOP_TYPE_3_BROWSER_CONTROL) {
        if (phase != Phase::XU2) {
            unsupported();
        }
        switch (method) {
            case ObjMethod::VOM_INIT: browser_.init(record, engine, false); return true;
            case ObjMethod::VOM_READ: browser_.read(record, engine); return true;
            case ObjMethod::VOM_DELETE: browser_.deleteObject(record, engine); return true;
            default: unsupported();
        }
    }
    if (type == ObjType::EOP_TYPE_2_TEMPLATE) {
        VornCoreTemplateObject& t = template_;
        switch (phase) {
            case Phase::XU2:
                switch (method.id()) {
                    case ObjMethod::VOM_INIT: t.takeInitRequest(record, engine); return true;
                    case ObjMethod::VOM_READ: t.read(record, engine); return true;
                    case ObjMethod::VOM_DELETE: t.deleteObject(record, engine); return true;
                    case ObjMethod::VOM_SET_EXECUTE_RIGHT: t.setExecuteRight(record, engine); return true;
                    case ObjMethod::VOM_CLEAR_EXECUTE_RIGHT: t.clearExecuteRight(record, engine); return true;
                    case ObjMethod::VOM_TEMPLATE_A:
                    case ObjMethod::VOM_TEMPLATE_B: t.templateA(record, engine); return true;
                    default: unsupported();
                }
            case Phase::AOK:
                if (method != ObjMethod::VOM_INIT) {
                    unsupported();
                }
                t.createInitFactors(record, engine);
                return true;
            case Phase::XUWR:
                if (method != ObjMethod::VOM_INIT) {
                    unsupported();
                }
                t.finishCommunication(engine, *response);
                return true;
        }
    }
    return false;
}

void VornCoreExtObjectSet::xu2(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record,
                              VornCoreRunEngine& engine) {
    VornCoreEnginePort& e = port(engine);
    if (runOther(Phase::XU2, type, method, record, e, nullptr)) {
        return;
    }
    run(operationFor(Phase::XU2, type, method, e.getVornCore().getOutVersion()), method, record, e, nullptr);
}

void VornCoreExtObjectSet::aok(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record,
                              VornCoreRunEngine& engine, const KELMARresponse& response) {
    VornCoreEnginePort& e = port(engine);
    if (runOther(Phase::AOK, type, method, record, e, &response)) {
        return;
    }
    run(operationFor(Phase::AOK, type, method, e.getVornCore().getOutVersion()), method, record, e, &response);
}

void VornCoreExtObjectSet::xuwr(EOPTypeName type, VornObjectMethod method, VornCoreIdRecord& record,
                               VornCoreRunEngine& engine, const KELMARresponse& response) {
    VornCoreEnginePort& e = port(engine);
    if (runOther(Phase::XUWR, type, method, record, e, &response)) {
        return;
    }
    run(operationFor(Phase::XUWR, type, method, e.getVornCore().getOutVersion()), method, record, e, &response);
}

void VornCoreExtObjectSet::sendProofSms(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                         const VornCoreAuthVector* result) {
    management_.sendProofSms(record, port(engine), result);
}

std::shared_ptr<VornCoreActionRecord> VornCoreExtObjectSet::getHomeVornMap(const OptChars& spId,
                                                                          const std::optional<std::string>& url,
                                                                          VornCoreIdRecord& record,
                                                                          VornCoreRunEngine& engine) {
    return management_.getHomeVornMap(spId, url, record, port(engine));
}

void VornCoreExtObjectSet::writeVuxMap(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    management_.writeVuxMap(record, port(engine));
}

void VornCoreExtObjectSet::asyncInitMgmtObject(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                              VornCoreRunPort* secondaryCore) {
    management_.asyncInitMgmtObject(record, port(engine), secondaryCore);
}

void VornCoreExtObjectSet::setHomeVux(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    management_.setHomeVux(record, port(engine));
}

void VornCoreExtObjectSet::syncVornMaps(VornCoreRunEngine& engine) { management_.syncVornMaps(port(engine)); }

void VornCoreExtObjectSet::setLfSupport(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    management_.setLfSupport(record, port(engine));
}

void VornCoreExtObjectSet::setOffLineSupport(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    management_.setOffLineSupport(record, port(engine));
}

bool VornCoreExtObjectSet::replicaIdentityLink(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool init) {
    return management_.replicaIdentityLink(record, port(engine), init);
}

bool VornCoreExtObjectSet::implicitInit(EOPTypeName type, VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    if (type == ObjType::EOP_TYPE_1_CRYPTO) {
        return crypto_.implicitInit(record, port(engine));
    }
    if (type == ObjType::EOP_TYPE_3_BROWSER_CONTROL) {
        return browser_.implicitInit(record, port(engine));
    }
    return false;
}

void VornCoreExtObjectSet::applyReceivedRevocation(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                      bool primary) {
    management_.applyReceivedRevocation(record, port(engine), primary);
}

void VornCoreExtObjectSet::doUpdate(EOPTypeName type, VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                   const ActionRecords& records, VornCoreLocalLink* localLink) {
    if (type == ObjType::EOP_TYPE_0_VORN_MGMT) {
        management_.doUpdate(record, port(engine), records, localLink);
    } else if (type == ObjType::EOP_TYPE_1_CRYPTO) {
        crypto_.doUpdate(port(engine), records);
    } else if (type == ObjType::EOP_TYPE_2_TEMPLATE) {
        template_.doUpdate(record, port(engine), records, localLink);
    } else if (type == ObjType::EOP_TYPE_3_BROWSER_CONTROL) {
        browser_.doUpdate(record, port(engine), records);
    }
}

void VornCoreExtObjectSet::doSynchronize(EOPTypeName type, VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                        std::int32_t objectIndex) {
    if (type == ObjType::EOP_TYPE_0_VORN_MGMT) {
        management_.doSynchronize(record, port(engine), objectIndex);
    } else if (type == ObjType::EOP_TYPE_1_CRYPTO) {
        crypto_.doSynchronize(port(engine));
    } else if (type == ObjType::EOP_TYPE_2_TEMPLATE) {
        template_.doSynchronize(record, port(engine), objectIndex);
    } else if (type == ObjType::EOP_TYPE_3_BROWSER_CONTROL) {
        browser_.doSynchronize(record, port(engine), objectIndex);
    }
}

void VornCoreExtObjectSet::verifyOrCreateLfOnAck(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    management_.verifyOrCreateLfOnAck(record, port(engine));
}

void VornCoreExtObjectSet::verifyLfOnAck(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    management_.verifyLfOnAck(record, port(engine));
}

void VornCoreExtObjectSet::identityLinkEnd(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                          const KELMARresponse& response) {
    management_.identityLinkEnd(record, port(engine), response);
}

void VornCoreExtObjectSet::takeCreateRoomAnswer(VornCoreRunEngine& engine) {
    VornCoreEnginePort& e = port(engine);
    const auto record = e.getActIdRecord();
    if (!record) {
        unsupported();
    }
    management_.getLocalLink().secondStep(ObjMethod::VOM_CREATE_MEETING_ROOM_BY_STORY, *record, e);
}

void VornCoreExtObjectSet::takeEnterRoomAnswer(VornCoreRunEngine& engine) {
    VornCoreEnginePort& e = port(engine);
    const auto record = e.getActIdRecord();
    if (!record) {
        unsupported();
    }
    management_.getLocalLink().secondStep(ObjMethod::VOM_ENTER_MEETING_ROOM_BY_STORY, *record, e);
}

void VornCoreExtObjectSet::handSecretToSecondary(VornCoreIdRecord& record, VornCoreRunEngine& engine, bool /*flag*/) {
    management_.getLocalLink().secondStep(ObjMethod::VOM_VORN_LOCAL_LINK, record, port(engine));
}

std::optional<std::vector<VornCoreBrowserVariable>> VornCoreExtObjectSet::readBrowserVariables(
    VornCoreRunEngine& engine, const OptChars& spId, const std::vector<std::string>& names) {
    return browser_.readBrowserVariables(port(engine), spId, names);
}

bool VornCoreExtObjectSet::isBrowserVariable(VornCoreRunEngine& engine, const OptChars& spId, const std::string& name) {
    return browser_.isBrowserVariable(port(engine), spId, name);
}

VornReturnCode VornCoreExtObjectSet::writeBrowserVariableValue(VornCoreRunEngine& engine,
                                                              const std::vector<VornCoreBrowserVariable>& variables) {
    return browser_.writeBrowserVariableValue(port(engine), variables);
}

void VornCoreExtObjectSet::createTemplateInitFactors(VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    template_.createInitFactors(record, port(engine));
}

void VornCoreExtObjectSet::prepareLfInit(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                                     bool cleanBuffer) {
    management_.prepareLfInit(record, port(engine), cleanBuffer);
}

void VornCoreExtObjectSet::secondaryLink(VornCoreRunEngine& engine, bool verify) {
    management_.secondaryLink(port(engine), verify);
}

void VornCoreExtObjectSet::evalSyncVornMaps(VornCoreRunEngine& engine) { management_.evalSyncVornMaps(port(engine)); }

bool VornCoreExtObjectSet::isVuxRemove(VornCoreRunEngine& engine) { return management_.isVuxRemove(port(engine)); }

VornReturnCode VornCoreExtObjectSet::doOneVuxRemove(VornCoreRunEngine& engine, const VornCoreIdRecord& removed,
                                                   std::int64_t timeStamp, const OptChars& eventId, bool replica) {
    return management_.doOneVuxRemove(port(engine), removed, timeStamp, eventId, replica);
}

VornReturnCode VornCoreExtObjectSet::cleanupHomeVornMap(const OptChars& targetSpid,
                                                       const std::optional<std::string>& targetUrl,
                                                       VornCoreIdRecord& record, VornCoreRunEngine& engine) {
    return management_.cleanupHomeVornMap(targetSpid, targetUrl, record, port(engine));
}

void VornCoreExtObjectSet::doSynchronizeVornAction(VornCoreRunEngine& engine, const VornCoreActionRecord& action,
                                                  const std::vector<VornCoreVuxIdRecord>& servers,
                                                  std::int32_t initMode) {
    management_.doSynchronizeVornAction(port(engine), action, servers, initMode);
}

void VornCoreExtObjectSet::doVornSecretUpdate(VornCoreIdRecord& record, VornCoreRunEngine& engine,
                                             const VornCoreActionRecord& action) {
    management_.doVornSecretUpdate(record, port(engine), action);
}

VornCoreResult VornCoreExtObjectSet::fixCodeQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                                              const std::shared_ptr<VornSender>& sender) {
    return management_.fixCodeQr(input, index, env, sender).value_or(VornCoreResult());
}

std::shared_ptr<VornCoreOffLineLoginData> VornCoreExtObjectSet::legacyOtpLoginGuiOutput(
    const std::shared_ptr<VornCoreIdRecord>& record, VornCoreRunEngine& engine, bool /*flag*/,
    const VornCoreResult& result) {
    return management_.legacyOtpLoginGuiOutput(record.get(), port(engine), result);
}

bool VornCoreExtObjectSet::secondaryLocalLinkQr(const VornCoreInput& input, std::int32_t index, const VornCoreEnv& env,
                                               const std::shared_ptr<VornSender>& sender) {
    return management_.getLocalLink().secondaryLocalLinkQr(input, index, env, sender);
}

OptChars VornCoreExtObjectSet::getLocalLinkSecondaryVornReturnName() const {
    return management_.getLocalLink().getLocalLinkSecondaryVornReturnName();
}

void VornCoreExtObjectSet::displayMeetingRoomUserMessage(VornCoreRunEngine& engine) {
    management_.getLocalLink().displayMeetingRoomUserMessage(port(engine));
}

void VornCoreExtObjectSet::replicaEnd(const OptChars& spId, VornCoreRunEngine& engine) {
    management_.getLocalLink().replicaEnd(spId, port(engine));
}

}  // namespace vorn
