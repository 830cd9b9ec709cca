// VornCoreAuthProtocol: the final acknowledgement.
#include "core/protocol/VornCoreAuthProtocol.h"

#include "core/protocol/VornCoreAuthProtocolInternal.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/VornCoreMath.h"
#include "core/convertors/VornCoreValueConvertor.h"
#include "core/ports/VornCoreRunPort.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/VornSecondarySecurityException.h"

namespace vorn {

using namespace auth_method4_detail;

// ------------------------------------------------------------------ final acknowledgement

std::int32_t VornCoreAuthProtocol::aok(VornCoreIdRecord& record, VornCoreRunPort& core, const KELMARresponse& response) {
    const VornCoreSecurityProfile& p = profileOf(record);
    const std::int32_t version = core.getOutVersion();
    if (checkErrorCount_ > 0) {
        core.setAuthKey(std::nullopt);
        core.getIO().displayEmergencyWarning(VornCoreMessageCode::FAKED_SERVICE_PROVIDER);
        return -1;
    }
    // The key is derived here but handed to the run only once the server's
    // final signature held.
    OptBytes authKey;
    if (p.getAuthKeyLength() > 0) {
        authKey = VornCoreMath::doUkpAuthKey(sessionKey_, p);
    }
    if (const auto& aok = response.getAok()) {
        if (!serverY_) {
            unsupported();
        }
        VornCoreUkpY& y = *serverY_;
        if (aok->getVornReturnName()) {
            const OptChars name = R5.doVornReturnName(aok->getVornReturnName());
            y.update(name, p);
            core.setVornReturnName(name);
        }
        if (aok->getExtObject()) {
            engine_.setInputEncryptedParameters(
                R5.doVornEncryptedAction(aok->getExtObject().get(), version).value_or(VornCoreEngine::EncryptedParameters()));
        }
        if (version >= 6) {
            y.updateStatus(R5.doVornStatusSP(aok->getReturnStatus()), p);
        }
        y.update(engine_.getInputEncryptedParameters());
        const bool checked = version >= 3 || core.getVornReturnName() || aok->getExtObject();
        if (version >= 3) {
            y.update(signedZ_);
        }
        if (checked) {
            bool proved = false;
            try {
                proved = record.doUkpVerify(y.getY(), R5.doVornSignedItem(aok->getSY()));
            } catch (const std::exception&) {
                proved = false;
            }
            if (!proved) {
                wipe(authKey);
                core.setAuthKey(std::nullopt);
                if (version >= 3) {
                    core.getIO().displayEmergencyWarning(VornCoreMessageCode::FAKED_SERVICE_PROVIDER);
                }
                throw VornSecondarySecurityException(std::string(CoreErrors::CRYPTO_ERR));
            }
        }
    }
    if (authKey) {
        core.setAuthKey(authKey);
        wipe(authKey);
    }
    if (vornMgmt_) {
        record.setVornMgmt(vornMgmt_);
    }
    decipherInputParameters(record);
    return 1;
}

}  // namespace vorn
