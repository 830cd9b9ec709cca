/*
 * Keeps encrypted browser variables and browser controls for a provider identity on the device and
 * exchanges them with servers. Each written value gets its own random key; above the lowest
 * verification levels that key is stored encrypted under the object's public key, so reading a
 * value first needs a nested server run that returns the keys. The keys gathered by such a run
 * stay in the object, paired with their ids, until clearKeys wipes them. Received records enter
 * through doUpdate, which creates a missing object before it applies controls and variables, and
 * remembered events keep a repeated record from being applied twice.
 */
#include "objects/browser/VornCoreBrowserControlObject.h"

#include <limits>
#include <string>

#include "core/records/BrowserControlSet.h"
#include "core/records/VornCoreActionRecord.h"
#include "core/records/VornCoreBrowserVariableRecord.h"
#include "core/VornCoreConstants.h"
#include "core/convertors/VornCoreDecimal.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/records/VornCoreEventRecord.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/ports/VornCoreIOEnv.h"
#include "core/records/VornCoreIdRecord.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreLocalSecurityProfile.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreMemory.h"
#include "core/ports/VornCoreRunPort.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "core/ports/VornCoreSystemIO.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "crypto/ProtocolLabels.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/bytes/SecureBytes.h"
#include "objects/VornCoreExtObjectInitLookup.h"
#include "objects/VornCoreExtObjectMethods.h"
#include "objects/VornCoreExtObjectOperations.h"
#include "objects/VornCoreExtObjectSet.h"
#include "objects/VornCoreExtObjectInternal.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

using ObjType = EOPTypeName;
using Init = VornCoreExtObjectInitLookup;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using Level = BrowserVariableVerificationLevel;
using Stored = std::shared_ptr<VornCoreBrowserVariableRecord>;

const EOPTypeName kType{ObjType::EOP_TYPE_3_BROWSER_CONTROL};
// Marks "no local factor" in lfIndex and providerIndex. secondaryVerify compares against exactly
// this value, so another negative number would be treated there as a real index.
constexpr std::int32_t kNoFactor = std::numeric_limits<std::int32_t>::min();

using Operations = VornCoreExtObjectOperations;
using ext_object_detail::addLockSettings;
using ext_object_detail::addManagementFirst;
using ext_object_detail::intOf;
using ext_object_detail::isPosition;
using ext_object_detail::newSyncRecord;
using ext_object_detail::readNumber;
using ext_object_detail::takeKeySettings;
using ext_object_detail::textOf;
using ext_object_detail::Wiped;

std::int64_t vuxTimeOf(const VornCoreActionRecord& record) {
    return readNumber([&] { return record.getVuxTimeStamp(); });
}

// Used for key ids, which travel as the text of a parameter's secondary value while the key itself
// is the primary value.
std::int64_t longOf(const OptChars& text) {
    return readNumber([&] { return VornCoreDecimal::parseLong(VornCoreChars::toUtf8(text).value_or("")); });
}

// encryptValue and decryptValue both pass this label. They have to agree on it, so a change on one
// side alone would leave stored values that the other side cannot match.
Bytes ivLabel() { return ext_object_detail::labelBytes(ProtocolLabels::BROWSER_VARIABLE_IV); }

// A variable is identified by name and scope together. An entry without a name or without a scope
// matches nothing, and an unset name or scope in the question matches nothing either, so two
// missing values are not taken as equal.
bool sameVariable(const VornCoreBrowserVariableRecord& stored, const std::optional<std::string>& name,
                  const OptChars& scope) {
    return stored.getVariableName() && name && *stored.getVariableName() == *name && stored.getVariableScope() &&
           stored.getVariableScope() == scope;
}

// The provider of the server the run talks to now.
OptChars serverSpid(VornCoreEnginePort& engine) {
    return engine.getVornCore().isSecondaryVuxCommunication() ? engine.getSecSpid() : engine.getSpid();
}

// A new object's record and profile from an Init request or a received parameter record.
void takeParameters(const VornCoreActionRecord& from, VornCoreExtObjectProfile& profile,
                    VornCoreExtObjectRecord& record, VornCoreEnginePort& engine) {
    // The device's own cipher is written first as the default for both algorithm fields. The
    // optional parameters below then replace defaults, so these assignments must stay ahead of
    // them; the offline algorithm is not replaced in this function.
    const std::string localCipher = engine.getLocalFactorMain().getLocalSecurityProfile().getLocalEncryptionAlgorithm();
    profile.setExtObjectType(kType);
    profile.setOffLineLocalEncryptionAlgorithm(localCipher);
    // Without a named value cipher, one that pads, so that values of any length can be written.
    profile.setLocalFactorEncryptionAlgorithm(localCipher);
    takeKeySettings(from, profile);
    // From here on a setting is taken over only if the record carries it. Without this test, a
    // parameter left out by the sender would overwrite the default with a missing value.
    if (from.isActionParameter(ObjParam::VO_PROF_NAME_ALGORITHM)) {
        profile.setLocalFactorEncryptionAlgorithm(from.getStringActionParameter(ObjParam::VO_PROF_NAME_ALGORITHM));
    }
    if (from.isActionParameter(ObjParam::VO_PROF_LOCAL_KEY_SIZE)) {
        profile.setLocalFactorEncryptionKeyLength(intOf(from, ObjParam::VO_PROF_LOCAL_KEY_SIZE));
    }
    if (from.isActionParameter(ObjParam::VOMP_SYNC_LF_HMAC_ALGORITHM)) {
        profile.setLocalFactorHmacAlgorithm(from.getStringActionParameter(ObjParam::VOMP_SYNC_LF_HMAC_ALGORITHM));
    }
    if (from.isActionParameter(ObjParam::VOMP_SYNC_LF_LOCAL_FACTOR_CODING)) {
        profile.setLocalFactorCoding(from.getStringActionParameter(ObjParam::VOMP_SYNC_LF_LOCAL_FACTOR_CODING));
    }
    // The public key belongs to the record, not to the profile. encryptKey later uses it to
    // encrypt the value keys of variables with a higher verification level.
    if (from.isActionParameter(ObjParam::VO_PAR_BROWSER_PUBLIC_KEY)) {
        record.setEncryptionPublicKey(from.getByteActionParameter(ObjParam::VO_PAR_BROWSER_PUBLIC_KEY));
    }
}

// Sets the type and method that collectKeys filters on. This matters for a decrypt request at
// level 0 or below: decryptKeysOnVux hands the request itself to collectKeys, which would skip it
// without these two fields.
std::shared_ptr<VornCoreActionRecord> variableRecord(ObjMethod method) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setObjectType(kType);
    record->setSyncObjectType(kType);
    record->setAction(method);
    return record;
}

// The confirmation of one applied (or refused) received record.
std::shared_ptr<VornCoreActionRecord> replyTo(ObjMethod method, const OptChars& eventId, std::int64_t timeStamp) {
    auto reply = std::make_shared<VornCoreActionRecord>();
    reply->setObjectType(kType);
    reply->setAction(method);
    reply->addSyncConfirmation(eventId, timeStamp);
    return reply;
}

// A record counts as applied only if both its event id and its time stamp agree with the
// remembered event of the same type and container. If event A was applied with time 1000, A with
// 1000 is a repeat, while A with 1001 is treated as new.
bool isApplied(VornCoreEnginePort& engine, const OptChars& eventId, std::int64_t timeStamp, VornCoreEventType type) {
    const auto event = engine.getCoreMemory().findEvent(eventId, engine.getIndex(), type);
    return event && event->getTimeStamp() == timeStamp;
}

// A received record must be newer than the current shared secret.
void requireFresh(VornCoreEnginePort& engine, std::int64_t timeStamp) {
    // The id of the shared secret is compared as a time, and an equal time is refused too. With a
    // current id of 5000, a record of time 5000 ends in unsupported() and one of 5001 goes on.
    if (timeStamp <= engine.getLocalFactorMain().getCurrentVornSharedSecretId()) {
        unsupported();
    }
}

// Leaves the mark that isApplied looks for. Callers run requireFresh first, so a record that is
// too old leaves no event behind.
void addEvent(VornCoreEnginePort& engine, const OptChars& eventId, std::int64_t timeStamp, VornCoreEventType type) {
    engine.getCoreMemory().addEvent(std::make_shared<VornCoreEventRecord>(eventId, timeStamp, type, engine.getIndex()));
}

// The occurrence of a control parameter at position j (its secondary value), or none.
const VornCoreActionParameter* atPosition(const VornCoreActionRecord& record, ObjParam name, std::int32_t j) {
    // The fields of one control are separate parameters tied together by the same position number.
    // The position is compared as decimal text, so position 1 matches "1" but not "01", and the
    // first match is taken if a position occurs twice. The returned pointer does not own the
    // parameter and must not outlive the record.
    for (const auto& parameter : record.getParameters(name)) {
        const auto position = VornCoreChars::toUtf8(parameter->getCharParameterSecondaryValue());
        if (position && *position == std::to_string(j)) {
            return parameter.get();
        }
    }
    return nullptr;
}

// A missing position gives an empty optional instead of the next parameter's text, so one absent
// field does not shift the fields of the following controls.
std::optional<std::string> textAt(const VornCoreActionRecord& record, ObjParam name, std::int32_t j) {
    const auto* parameter = atPosition(record, name, j);
    return parameter ? VornCoreChars::toUtf8(parameter->getCharParameterValue()) : std::nullopt;
}

}  // namespace

// Collected keys are in clear form, so they are wiped when the object goes, even if nobody called
// clearKeys before.
VornCoreBrowserControlObject::~VornCoreBrowserControlObject() { clearKeys(); }

// Wiping has to come before clear(), which releases the memory without overwriting it. Both lists
// are emptied together because decryptValue pairs them by position: id number i belongs to key
// number i.
void VornCoreBrowserControlObject::clearKeys() {
    for (auto& key : decryptedKeys_) {
        if (key) {
            SecureBytes::wipe(*key);
        }
    }
    decryptedKeys_.clear();
    decryptedKeyIds_.clear();
}

bool VornCoreBrowserControlObject::isMethodSupported(VornObjectMethod method) {
    return VornCoreExtObjectMethods::browserControl(method);
}

bool VornCoreBrowserControlObject::isInit(VornCoreEnginePort& engine) { return Init::request(engine, kType) != nullptr; }

bool VornCoreBrowserControlObject::implicitInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    return Init::runImplicit(*this, idRecord, engine, kType);
}

// Finds the object named in the request or creates it. An ambiguous name ends the call before
// anything is added. newObject_ is set by addObject only when an object was really created, and
// finishInit receives it to tell a new object from one already present.
void VornCoreBrowserControlObject::init(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool implicit) {
    const auto request = Init::requiredRequest(engine, kType);
    objectName_ = request->getObjectName();
    std::int32_t index = Init::find(objectName_, kType, idRecord);
    if (Operations::isAmbiguousInit(index, engine)) {
        return;
    }
    if (Init::isMissing(index)) {
        // The same request serves both as the permission to create and as the source of the
        // settings. In updateInit these two roles fall to different records.
        index = addObject(idRecord, engine, *request, *request, &newObject_);
    }
    Operations::finishInit(idRecord, engine, index, newObject_, implicit);
}

void VornCoreBrowserControlObject::read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    Operations::read(idRecord, engine, kType);
}

void VornCoreBrowserControlObject::deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) {
    Operations::deleteObject(idRecord, engine, kType);
}

// Answers from the list held in memory, without decrypting a value or contacting a server. The
// scope serves twice: it selects the identity within the current container, and it must also equal
// the scope stored with the variable.
bool VornCoreBrowserControlObject::isBrowserVariable(VornCoreEnginePort& engine, const OptChars& scope, const std::string& name) {
    const auto identity = engine.getCoreMemory().findRecord(scope, engine.getIndex());
    const std::int32_t index = VornCoreMath::findExtObject(std::nullopt, kType, ObjMethod::VOM_READ_BROWSER_VARIABLES, identity.get());
    // The identity has to be tested first, because isPosition gets the dereferenced record. The
    // same order is kept in the read and write methods.
    if (!identity || !isPosition(index, *identity)) {
        return false;
    }
    for (const auto& stored : identity->getExtObjectRecord(index)->getEncryptedBrowserVariables()) {
        if (stored && sameVariable(*stored, name, scope)) {
            return true;
        }
    }
    return false;
}

// Gives an id above the ids already in the list. With stored ids 5 and 9 and an offset of 3 the
// result is 9 + 3 + 1 = 13; with an empty list it is the offset alone, 3. The sum is made in 64
// bits, so the 32-bit starting value does not limit it.
std::int64_t VornCoreBrowserControlObject::getNewKeyId(const std::vector<Stored>& variables) {
    std::int64_t largest = std::numeric_limits<std::int32_t>::min();
    for (const auto& stored : variables) {
        if (stored && stored->getKeyId() > largest) {
            largest = stored->getKeyId();
        }
    }
    const std::int64_t offset = VornCoreMath::geKeyIdOffset();
    return variables.empty() ? offset : largest + offset + 1;
}

OptBytes VornCoreBrowserControlObject::encryptValue(const std::optional<std::string>& value, const OptBytes& valueKey,
                                         const VornCoreExtObjectProfile& profile) {
    // A missing value stays missing and gets no ciphertext, whereas an empty string is a value and
    // goes through encryption.
    if (!value) {
        return std::nullopt;
    }
    Wiped clear{Bytes(value->begin(), value->end())};
    // Algorithm, key length, coding and label must be the same ones that decryptValue passes. They
    // come from the stored profile, so changing that profile affects values encrypted earlier as
    // well.
    return VornCoreMath::getLocalEncryptMessage(clear.bytes, valueKey, textOf(profile.getLocalFactorHmacAlgorithm()),
                                                textOf(profile.getLocalFactorEncryptionAlgorithm()),
                                                profile.getLocalFactorEncryptionKeyLength(),
                                                textOf(profile.getLocalFactorCoding()), ivLabel());
}

OptBytes VornCoreBrowserControlObject::encryptKey(const OptBytes& valueKey, const OptBytes& publicKey,
                                       const VornCoreExtObjectProfile& profile, BrowserVariableVerificationLevel level) {
    // Up to this level the value key is returned as it came in, unencrypted, and the public key is
    // not used. Above it the result can be opened only with the matching private key, which is why
    // reading then needs the server.
    if (level.getLevel() <= Level(Level::NO_VUX_PROTECTION).getLevel()) {
        return valueKey;
    }
    VornCoreSecurityProfile keyProfile;
    keyProfile.setAsymetricKeyAlgorithm(profile.getAsymetricKeyAlgorithm());
    keyProfile.setCipherTransformation(profile.getCipherTransformationName());
    return VornCoreMath::doUkpEncryptMessage(valueKey, publicKey, keyProfile);
}

// Works in two passes: the first creates keys and ciphertexts, the second changes the stored list
// and builds the synchronisation records. An empty request or a missing object gives VORN_RC_NTD
// and mixed scopes give VORN_RC_KO, in these cases before anything has been changed.
VornReturnCode VornCoreBrowserControlObject::writeBrowserVariableValue(VornCoreEnginePort& engine, const Variables& variables) {
    if (variables.empty()) {
        return RetCode::VORN_RC_NTD;
    }
    const OptChars scope = variables.front().getVariableScope();
    // One call writes for one provider only.
    for (const auto& variable : variables) {
        if (variable.getVariableScope() != scope) {
            return RetCode::VORN_RC_KO;
        }
    }
    const auto identity = engine.getCoreMemory().findRecord(scope, engine.getIndex());
    const std::int32_t index = VornCoreMath::findExtObject(std::nullopt, kType, ObjMethod::VOM_WRITE_BROWSER_VARIABLES, identity.get());
    if (!identity || !isPosition(index, *identity)) {
        return RetCode::VORN_RC_NTD;
    }
    const auto record = identity->getExtObjectRecord(index);
    const auto profile = identity->getExtObjectProfile(index);
    // This is a reference into the record, so the changes made below take effect in the identity's
    // object directly, with no step that writes the list back.
    auto& stored = record->getEncryptedBrowserVariables();
    VornCoreSecurityProfile keyLength;
    // The profile states the key length in bits and the random value is requested in bytes: 256 /
    // 8 = 32.
    keyLength.setRandomStringLength(profile->getLocalFactorEncryptionKeyLength() / 8);
    // Read once, so that the synchronisation records of one call carry the same time.
    const std::int64_t time = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();

    // Every value is encrypted before the stored list changes.
    struct Prepared {
        std::int64_t keyId;
        OptBytes encryptedValue;
        OptBytes key;
        Level level{Level::UNKNOWN};
    };
    // Entry i belongs to variables[i]; the second pass relies on that order. If encryption throws
    // for the second of two variables, the first one has not yet been stored either, and the old
    // values remain readable with their old keys.
    std::vector<Prepared> prepared;
    std::int64_t largest = std::numeric_limits<std::int32_t>::min();
    bool any = !stored.empty();
    for (const auto& s : stored) {
        if (s && s->getKeyId() > largest) {
            largest = s->getKeyId();
        }
    }
    for (const auto& variable : variables) {
        const std::int64_t offset = VornCoreMath::geKeyIdOffset();
        // The new ids are not in the stored list yet, so the running maximum has to be carried
        // along. With a largest stored id of 9 and an offset of 3, two variables get 13 and 17.
        // With an empty list they get 3 and 7. Counting from the stored list alone would give both
        // the same id, and decryptValue could then pick the wrong key.
        const std::int64_t keyId = any ? largest + offset + 1 : offset;
        any = true;
        largest = keyId;
        // A fresh key for each variable and each write means that a key given out for one value
        // does not open another one, nor a later value of the same variable.
        Wiped valueKey{VornCoreMath::getNewRs(keyLength)};
        Prepared p{keyId, encryptValue(variable.getVariableValue(), valueKey.bytes, *profile), std::nullopt,
                   variable.getVerificationLevel()};
        // UNKNOWN means that the caller named no level, so an existing variable keeps the level it
        // has. For a new variable the level stays UNKNOWN.
        if (p.level == Level::UNKNOWN) {
            for (const auto& s : stored) {
                if (s && sameVariable(*s, variable.getVariableName(), scope)) {
                    p.level = s->getVerificationLevel();
                }
            }
        }
        // Has to follow the lookup above, because the level decides whether the key is encrypted.
        // Run earlier, it would treat a protected variable by the level UNKNOWN.
        p.key = encryptKey(valueKey.bytes, record->getEncryptionPublicKey(), *profile, p.level);
        prepared.push_back(std::move(p));
    }

    ActionRecords records;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const auto& name = variables[i].getVariableName();
        Prepared& p = prepared[i];
        bool found = false;
        // The search does not stop at the first hit, so duplicate entries of a variable in the
        // store all receive the new value. If the request itself names a variable twice, the first
        // pass of this outer loop adds it and the later one overwrites it, which leaves the later
        // value and key id.
        for (const auto& s : stored) {
            if (s && sameVariable(*s, name, scope)) {
                // Value, key id, key and level belong together and are replaced as a set. A new
                // value beside an old key id would make decryptValue choose a key that does not
                // fit.
                s->setVariableEncryptedValue(p.encryptedValue);
                s->setKeyId(p.keyId);
                s->setKey(p.key);
                s->setVerificationLevel(p.level);
                found = true;
            }
        }
        if (!found) {
            auto added = std::make_shared<VornCoreBrowserVariableRecord>();
            added->setKeyId(p.keyId);
            added->setKey(p.key);
            added->setVariableName(name);
            added->setVariableScope(scope);
            added->setVerificationLevel(p.level);
            added->setVariableEncryptedValue(p.encryptedValue);
            stored.push_back(std::move(added));
        }
        records.push_back(doSynchronizeBrowserVariable(name, scope, p.encryptedValue, p.key, p.keyId, p.level, time));
        // The key may be in clear form at these levels. It is wiped only after the stored entry
        // and the synchronisation record have been given it; an earlier wipe would hand on a
        // destroyed key.
        if (p.key && p.level.getLevel() <= 0) {
            SecureBytes::wipe(*p.key);
        }
    }
    VornCoreLocalFactorPort& factors = engine.getLocalFactorMain();
    // The provider is set first because doSynchronizeReplica is not told the scope. The records
    // are sent in one call after the whole local list is up to date.
    factors.setReplicaVuxSpid(scope, ReplicaType::REPLICA_TYPE_UNKNOWN);
    factors.doSynchronizeReplica(records, false, engine);
    return RetCode::VORN_RC_OK;
}

std::optional<VornCoreBrowserControlObject::Variables> VornCoreBrowserControlObject::readBrowserVariables(
    VornCoreEnginePort& engine, const OptChars& scope, const std::vector<std::string>& names) {
    // An empty optional as the result means that there is no object, nothing is stored, or the
    // keys were not released. A list without entries means that the key step succeeded but no
    // requested variable could be given.
    const auto identity = engine.getCoreMemory().findRecord(scope, engine.getIndex());
    const std::int32_t index = VornCoreMath::findExtObject(std::nullopt, kType, ObjMethod::VOM_READ_BROWSER_VARIABLES, identity.get());
    if (!identity || !isPosition(index, *identity)) {
        return std::nullopt;
    }
    const auto record = identity->getExtObjectRecord(index);
    const auto profile = identity->getExtObjectProfile(index);
    const auto& stored = record->getEncryptedBrowserVariables();
    if (stored.empty()) {
        return std::nullopt;
    }
    // The stored list is the outer loop, so results follow the stored order, not the order of the
    // names: with A and B stored, a request for B, A answers A, B. A name that is requested twice
    // is also answered twice.
    const auto eachMatch = [&](auto&& call) {
        for (const auto& s : stored) {
            for (const auto& name : names) {
                if (s && sameVariable(*s, name, scope)) {
                    call(*s, name);
                }
            }
        }
    };
    // One request covers the matching variables together, so the strictest of their levels applies
    // to the whole of it. With levels 1 and 2 among the matches, the request is made at level 2.
    Level level{Level::UNKNOWN};
    eachMatch([&](const VornCoreBrowserVariableRecord& s, const std::string&) {
        if (s.getVerificationLevel().getLevel() > level.getLevel()) {
            level = s.getVerificationLevel();
        }
    });
    auto request = variableRecord(ObjMethod::VOM_DECRYPT_BROWSER_VARIABLES);
    request->addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string(VornCoreConstants::CURRENT_VORN_VERSION));
    // Scope and names are kept beyond the request because a server may send a newer version of a
    // requested variable during the key run. updateBrowserVariable recognises it through
    // isRequestedVariable, and secondaryVerify copies both into the nested object that receives
    // such records.
    requestedScope_ = scope;
    eachMatch([&](const VornCoreBrowserVariableRecord& s, const std::string& name) {
        request->addActionParameter(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY, s.getKey(), s.getKeyId());
        requestedNames_.push_back(name);
    });
    request->addActionParameter(ObjParam::VOMP_SYNC_BROWSER_USER_VERIFICATION, std::string(level.getValue()));
    if (decryptKeysOnVux(engine, scope, {request}, level) != RetCode::VORN_RC_OK) {
        return std::nullopt;
    }
    Variables out;
    // Value and key id are read from the list after the key step, not remembered from the request.
    // If the run has changed an entry in this list, the new value is therefore looked up with its
    // new key id.
    eachMatch([&](const VornCoreBrowserVariableRecord& s, const std::string& name) {
        // A variable whose key did not come back is left out, never answered as ciphertext.
        auto value = decryptValue(s.getVariableEncryptedValue(), s.getKeyId(), *profile);
        if (!value) {
            return;
        }
        VornCoreBrowserVariable variable;
        variable.setVariableName(name);
        variable.setVariableScope(scope);
        variable.setVariableValue(std::move(value));
        out.push_back(std::move(variable));
    });
    return out;
}

// Adds to the keys already present; clearKeys is what removes them. Records of another type or
// method are passed over, since the engine's input also holds other records.
void VornCoreBrowserControlObject::collectKeys(const ActionRecords& records) {
    for (const auto& record : records) {
        if (!record || record->getObjectType() != kType || record->getObjectMethod() != ObjMethod::VOM_DECRYPT_BROWSER_VARIABLES) {
            continue;
        }
        for (const auto& parameter : record->getParameters(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY)) {
            // An id is stored even if its key is missing, which keeps the two lists the same
            // length. decryptValue skips ids with an empty key.
            decryptedKeyIds_.push_back(longOf(parameter->getCharParameterSecondaryValue()));
            decryptedKeys_.push_back(parameter->getByteParameterValue());
        }
    }
}

VornReturnCode VornCoreBrowserControlObject::decryptKeysOnVux(VornCoreEnginePort& engine, const OptChars& scope,
                                                   const ActionRecords& requests,
                                                   BrowserVariableVerificationLevel level) {
    // At level 0 or below the stored keys are usable as they are, so the request is read back as
    // if it were the answer, and no server or local factor is involved.
    if (level.getLevel() <= 0) {
        collectKeys(requests);
        return RetCode::VORN_RC_OK;
    }
    VornCoreLocalFactorPort& factors = engine.getLocalFactorMain();
    Wiped secret;
    std::int32_t lfIndex = kNoFactor;
    // From level 2 on, the user has to give a local factor. Between 0 and 2 the secret stays empty
    // and lfIndex stays kNoFactor, so the nested run is made without a factor.
    if (level.getLevel() >= 2) {
        const ObjParam method = level == Level::COMFORT_FACTOR_PROTECTION ? ObjParam::VOMP_USE_COMFORT_FACTOR
                                                                    : ObjParam::VOMP_USE_PERSONAL_FACTOR;
        VornLocalFactorIndex factor = factors.getLocalFactorIndexByMethod(method, scope);
        if (!factor.isFound()) {
            return RetCode::VORN_RC_ALF;
        }
        lfIndex = factor.getLocalFactorIndex();
        // A comfort factor is answered through its alternative factor if there is one. With index
        // 3 and alternative 5, the run uses 5. With a negative alternative it stays at 3, and the
        // factor port is told that the personal factor stands in.
        if (factor.getLocalFactorMethodAttribute() == ObjParam::VOMP_USE_COMFORT_FACTOR) {
            const std::int32_t alternative = factors.getAlternativeLf(lfIndex);
            if (alternative < 0) {
                factor.setLocalFactorMethodAttribute(ObjParam::VOMP_USE_PERSONAL_FACTOR);
                factors.setPersonalFactorSubstitutesComfortFactor(true);
            } else {
                lfIndex = alternative;
            }
        }
        // The index is checked before it is used to ask for the secret: with four records, 0 to 3
        // are accepted. This covers both the index that was found and the alternative that may
        // have replaced it.
        if (lfIndex < 0 || lfIndex >= factors.getCurrentLfRecordCount()) {
            unsupported();
        }
        // No entry at all is reported as VORN_RC_NAU. If an entry exists but failed, its own
        // return code is passed on, so the caller can tell these cases apart.
        const auto entered = factors.getPersonalFactorSecret(lfIndex, factors.getLocalFactorBufferTime(lfIndex));
        if (!entered) {
            return RetCode::VORN_RC_NAU;
        }
        if (entered->getReturnCode() != RetCode::VORN_RC_OK) {
            return entered->getReturnCode();
        }
        secret.bytes = entered->getLocalFactorSecret();
    }
    const RetCode answer = secondaryVerify(secret.bytes, lfIndex, requests, engine, scope);
    // ONE_FACTOR_PROTECTION expects VORN_RC_ULF, the code secondaryVerify gives for results other
    // than OK, KO and ERR. Even VORN_RC_OK is turned into VORN_RC_KO here. The other levels go on
    // only with VORN_RC_OK, and anything else becomes VORN_RC_WLF.
    if (level == Level::ONE_FACTOR_PROTECTION) {
        if (answer != RetCode::VORN_RC_ULF) {
            return RetCode::VORN_RC_KO;
        }
    } else if (answer != RetCode::VORN_RC_OK) {
        return RetCode::VORN_RC_WLF;
    }
    // The server's answer arrived in the nested engine. It can be read from this engine because
    // secondaryVerify has copied the nested input records over.
    collectKeys(engine.getAllActionInputRecords());
    return RetCode::VORN_RC_OK;
}

VornReturnCode VornCoreBrowserControlObject::secondaryVerify(const OptBytes& secret, std::int32_t lfIndex,
                                                  const ActionRecords& requests, VornCoreEnginePort& engine,
                                                  const OptChars& scope) {
    VornCoreLocalFactorPort& factors = engine.getLocalFactorMain();
    // This pointer owns the nested run. nestedEngine and nestedObject are references into it and
    // are valid only until this method returns.
    std::unique_ptr<VornCoreRunPort> nested = engine.getVornCore().newVornCore();
    VornCoreEnginePort& nestedEngine = VornCoreEnginePort::of(nested->getEngine());
    VornCoreBrowserControlObject& nestedObject = VornCoreExtObjectSet::of(nestedEngine.getExtObjects()).browserControl();
    // The nested object is the one that handles records received during the run, so it must know
    // the requested scope and names before askVuxLF starts.
    nestedObject.requestedScope_ = requestedScope_;
    for (const auto& name : requestedNames_) {
        nestedObject.requestedNames_.push_back(name);
    }
    OptBytes reference;
    std::int32_t providerIndex = kNoFactor;
    if (lfIndex != kNoFactor) {
        // If the factor has no reference for this provider, providerIndex stays kNoFactor and the
        // reference stays empty, and the method still goes on.
        const auto found = factors.getProviderReference(lfIndex, scope);
        if (found) {
            reference = found->value;
            providerIndex = found->position;
        }
    }
    const auto identity = factors.findRecord(scope);
    if (!identity) {
        unsupported();
    }
    if (identity->getIdStatus() != IdRecordStatusType::ID_RECORD_STATUS_ON) {
        return RetCode::VORN_RC_ULF;
    }
    Wiped authValue;
    if (lfIndex != kNoFactor) {
        const VornCoreLocalSecurityProfile& local = factors.getLocalSecurityProfile();
        const std::string lfId = factors.getLfId(lfIndex).value_or("");
        try {
            authValue.bytes = VornCoreMath::getLocalDecryptMessage(
                reference, secret, local.getAuthVectorLocalEncryptionHmacAlgorithm(),
                local.getAuthVectorLocalEncryptionAlgorithm(), local.getAuthVectorLocalEncryptionKeyLength(),
                local.getLocalFactorCoding(), Bytes(lfId.begin(), lfId.end()));
        } catch (const Exception&) {
            // A wrong factor is found out by the server, not on the device.
            authValue.bytes = VornCoreMath::getSpareLocalDecryptMessage(local.getAuthVectorLocalEncryptionKeyLength() / 8);
        }
    }
    RetCode answer = RetCode::VORN_RC_UNKNOWN;
    try {
        answer = factors.askVuxLF(lfIndex, providerIndex, authValue.bytes, requests, *nested, engine, scope);
    } catch (const Exception& error) {
        // A secondary communication error goes on to the caller as an exception, so it is not
        // mistaken for a refusal. Other exceptions become VORN_RC_ERR, which decryptKeysOnVux
        // turns into VORN_RC_KO or VORN_RC_WLF depending on the level.
        if (error.hasMessage(CoreErrors::SECONDARY_COMMUNICATION_ERROR)) {
            throw;
        }
        // A failed run never reads as a run without a factor.
        answer = RetCode::VORN_RC_ERR;
    }
    // Hands the records of the nested run to the outer engine, where collectKeys looks for the
    // returned keys. The copy does not depend on the answer; decryptKeysOnVux checks the answer
    // before it collects anything.
    if (!requests.empty()) {
        for (const auto& record : nestedEngine.getAllActionInputRecords()) {
            engine.addActionInputRecord(record);
        }
    }
    // These three codes keep their meaning. The remaining ones are folded into VORN_RC_ULF, so
    // that the caller has just four results to tell apart.
    if (answer == RetCode::VORN_RC_OK || answer == RetCode::VORN_RC_KO || answer == RetCode::VORN_RC_ERR) {
        return answer;
    }
    return RetCode::VORN_RC_ULF;
}

std::optional<std::string> VornCoreBrowserControlObject::decryptValue(const OptBytes& encryptedValue, std::int64_t keyId,
                                                           const VornCoreExtObjectProfile& profile) const {
    // The loop runs to the end, so the last usable key for an id wins: with ids 7, 9, 7 the third
    // key is taken for id 7. An entry whose key is empty does not replace an earlier one. The
    // pointer refers to decryptedKeys_, which does not change during this method.
    const OptBytes* key = nullptr;
    for (std::size_t i = 0; i < decryptedKeyIds_.size(); ++i) {
        if (decryptedKeyIds_[i] == keyId && decryptedKeys_[i]) {
            key = &decryptedKeys_[i];
        }
    }
    if (key == nullptr) {
        return std::nullopt;
    }
    Wiped clear{VornCoreMath::getLocalDecryptMessage(encryptedValue, *key, textOf(profile.getLocalFactorHmacAlgorithm()),
                                                     textOf(profile.getLocalFactorEncryptionAlgorithm()),
                                                     profile.getLocalFactorEncryptionKeyLength(),
                                                     textOf(profile.getLocalFactorCoding()), ivLabel())};
    if (!clear.bytes) {
        return std::nullopt;
    }
    return std::string(clear.bytes->begin(), clear.bytes->end());
}

// ------------------------------------------------------------------ synchronisation

std::shared_ptr<VornCoreActionRecord> VornCoreBrowserControlObject::doSynchronizeBrowserControl(
    const std::vector<std::shared_ptr<BrowserControlSet>>& controls, const OptChars& spid, std::int64_t time) {
    auto record = std::make_shared<VornCoreActionRecord>();
    record->setSyncObjectType(kType);
    record->setObjectType(kType);
    record->setAction(ObjMethod::EOM_SYNCHRONIZE_XOBJECT);
    record->addVornTimestampParameter(time);
    record->addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, VornCryptoServices::generateUUID());
    record->addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string(VornCoreConstants::CURRENT_VORN_VERSION));
    // Counts the controls written, not those visited. For the list A, null, B the positions are 0
    // and 1. updateBrowserControl reads positions 0 to count - 1, so a gap would make such a
    // reader miss the last control.
    std::int32_t i = 0;
    for (const auto& control : controls) {
        if (!control) {
            continue;
        }
        record->addActionParameter(ObjParam::VO_PAR_BROWSER_CONTROL, VornCoreChars::fromUtf8(control->getBcValue()), i);
        record->addActionParameter(ObjParam::VO_PAR_BROWSER_CONTROL_ID, VornCoreChars::fromUtf8(control->getBcId()), i);
        record->addActionParameter(ObjParam::VO_PAR_BROWSER_CONTROL_URL, VornCoreChars::fromUtf8(control->getBcUrl()), i);
        record->addActionParameter(ObjParam::VO_PAR_BROWSER_CONTROL_SPID, spid, i);
        ++i;
    }
    return record;
}

std::shared_ptr<VornCoreActionRecord> VornCoreBrowserControlObject::doSynchronizeBrowserVariable(
    const std::optional<std::string>& name, const OptChars& scope, const OptBytes& encryptedValue, const OptBytes& key,
    std::int64_t keyId, BrowserVariableVerificationLevel level, std::int64_t time) {
    // The scope travels as the secondary value of the name, and the key id as the secondary value
    // of the key. updateBrowserVariable takes them from the same places, so both methods have to
    // change together. The value is passed on encrypted, as it is stored.
    auto record = variableRecord(ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES);
    record->addVornTimestampParameter(time);
    record->addActionParameter(ObjParam::VOMP_SYNC_EVENT_ID, VornCryptoServices::generateUUID());
    record->addActionParameter(ObjParam::VOMP_VORN_VERSION, std::string(VornCoreConstants::CURRENT_VORN_VERSION));
    record->addActionParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_NAME, VornCoreChars::fromUtf8(name), scope);
    record->addActionParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE, encryptedValue);
    record->addActionParameter(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY, key, keyId);
    record->addActionParameter(ObjParam::VOMP_SYNC_BROWSER_USER_VERIFICATION, std::string(level.getValue()));
    return record;
}

void VornCoreBrowserControlObject::doSynchronizeAllBrowserControl(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine,
                                                       std::int64_t time) {
    // Builds one record for each provider in the container, because the controls are kept per
    // provider. A provider without controls still gets a record, just without control parameters.
    // If there is no provider list, nothing is sent.
    VornCoreMemory& memory = engine.getCoreMemory();
    const auto servers = memory.findSpids(engine.getIndex());
    if (!servers) {
        return;
    }
    for (const auto& server : *servers) {
        engine.addActionOutputRecord(
            doSynchronizeBrowserControl(memory.getBrowserControls(server.getSpid(), engine.getIndex()),
                                        server.getSpid(), time));
    }
}

// Puts out the complete state of one object: first its settings, then the controls of the
// container's providers, then its variables. Values and keys leave in their stored form, so no
// decryption and no local factor is needed here.
void VornCoreBrowserControlObject::doSynchronize(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index) {
    if (!isPosition(index, idRecord)) {
        unsupported();
    }
    const auto record = idRecord.getExtObjectRecord(index);
    const auto profile = idRecord.getExtObjectProfile(index);
    auto sync = newSyncRecord(kType);
    // An unset text is left out instead of being sent empty. takeParameters on the receiving side
    // then keeps its own default, as it does for the value cipher.
    const auto addText = [&](ObjParam name, const std::optional<std::string>& value) {
        if (value) {
            sync->addActionParameter(name, *value);
        }
    };
    addText(ObjParam::VO_PROF_SIGNATURE_CODING_NAME, profile->getSignatureCodingName());
    addLockSettings(*sync, *profile);
    addText(ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, profile->getAsymetricKeyAlgorithm());
    sync->addActionParameter(ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, profile->getAsymetricKeySize());
    addText(ObjParam::VO_PROF_CIPHER_ALGORITHM, profile->getCipherTransformationName());
    addText(ObjParam::VO_PROF_NAME_ALGORITHM, profile->getLocalFactorEncryptionAlgorithm());
    sync->addActionParameter(ObjParam::VO_PROF_LOCAL_KEY_SIZE, profile->getLocalFactorEncryptionKeyLength());
    addText(ObjParam::VOMP_SYNC_LF_HMAC_ALGORITHM, profile->getLocalFactorHmacAlgorithm());
    addText(ObjParam::VOMP_SYNC_LF_LOCAL_FACTOR_CODING, profile->getLocalFactorCoding());
    if (record->getEncryptionPublicKey()) {
        sync->addActionParameter(ObjParam::VO_PAR_BROWSER_PUBLIC_KEY, record->getEncryptionPublicKey());
    }
    engine.addActionOutputRecord(std::move(sync));
    // Controls and variables share one time stamp, while every one of their records gets its own
    // event id, so a receiver can still tell them apart.
    const std::int64_t time = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
    doSynchronizeAllBrowserControl(idRecord, engine, time);
    for (const auto& stored : record->getEncryptedBrowserVariables()) {
        if (stored) {
            engine.addActionOutputRecord(doSynchronizeBrowserVariable(
                stored->getVariableName(), stored->getVariableScope(), stored->getVariableEncryptedValue(),
                stored->getKey(), stored->getKeyId(), stored->getVerificationLevel(), time));
        }
    }
}

// Runs over the records twice. Parameter records come first, because the object must exist before
// a variable can be stored in it; in a single pass, a variable that precedes the parameters would
// find no object. The version check comes before either pass changes anything.
void VornCoreBrowserControlObject::doUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                 const ActionRecords& records) {
    engine.getLocalFactorMain().verifyVornVersion(records);
    for (const auto& record : records) {
        if (record && record->getObjectType() == ObjType::IDO_TYPE_XOBJECT_PARAMS && record->getSyncObjectType() == kType &&
            record->getObjectMethod() == ObjMethod::EOM_SYNCHRONIZE_XOBJECT) {
            updateInit(idRecord, engine, *record);
        }
    }
    for (const auto& record : records) {
        if (!record || record->getObjectType() != kType) {
            continue;
        }
        // Control records are recognised by their parameter, not by their method, since they
        // arrive under more than one method. updateBrowserControl uses the method to tell a
        // server's push from a synchronised control.
        if (record->getSyncObjectType() == kType && record->isActionParameter(ObjParam::VO_PAR_BROWSER_CONTROL)) {
            updateBrowserControl(idRecord, engine, *record);
        }
        if (record->getObjectMethod() == ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES) {
            updateBrowserVariable(idRecord, engine, *record);
        }
        if (record->getObjectMethod() == ObjMethod::VOM_WRITE_BROWSER_VARIABLES) {
            writeBrowserVariable(idRecord, engine, *record);
        }
    }
}

// request decides whether an object may be created, and from supplies its settings. objectName_
// must have been set by the caller, because both the record and the lookup entry use it. created
// may be null if the caller does not need to know. The result is the position of the new object in
// idRecord.
std::int32_t VornCoreBrowserControlObject::addObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                                    const VornCoreActionRecord& request, const VornCoreActionRecord& from,
                                                    bool* created) {
    if (request.isClearEmpty()) {
        unsupported();
    }
    auto record = std::make_shared<VornCoreExtObjectRecord>();
    record->setObjectName(objectName_);
    record->setVuxUrl(engine.getVornCore().getVuxUrl());
    auto profile = std::make_shared<VornCoreExtObjectProfile>();
    takeParameters(from, *profile, *record, engine);
    if (created != nullptr) {
        *created = true;
    }
    addManagementFirst(idRecord);
    return Init::add(idRecord, objectName_, kType, std::move(record), std::move(profile));
}

void VornCoreBrowserControlObject::updateInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                   const VornCoreActionRecord& received) {
    // The object name is taken from the record the engine is working on, while the settings come
    // from the received parameter record. Those settings are read only if the object is missing;
    // an existing object keeps its profile.
    const auto current = engine.getActionInputRecord();
    objectName_ = current->getObjectName();
    std::int32_t index = Init::find(objectName_, kType, idRecord);
    if (Init::isMissing(index)) {
        index = addObject(idRecord, engine, *current, received, nullptr);
    }
    if (!isPosition(index, idRecord)) {
        unsupported();
    }
    const auto record = idRecord.getExtObjectRecord(index);
    engine.getActionOutputRecord().setObjectName(record->getObjectName());
    idRecord.setExtObjectRecord(record, index);
}

// The named provider must be the one the run is talking to. The home server may then write a
// control for any address, while another server is limited to addresses that pass the
// browser-control domain test.
bool VornCoreBrowserControlObject::isBrowserControlWriteEnabled(VornCoreEnginePort& engine, const OptChars& spid,
                                                     const std::optional<std::string>& url) {
    if (!VornCoreMath::isSpidEqual(spid, serverSpid(engine))) {
        return false;
    }
    if (engine.getLocalFactorMain().isMyHomeVux(VornCoreChars::toUtf8(spid))) {
        return true;
    }
    return VornCoreMath::isInBrowserControlDomain(url, "http");
}

void VornCoreBrowserControlObject::updateBrowserControl(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine,
                                             const VornCoreActionRecord& received) {
    const OptChars eventId = received.getCharActionParameter(ObjParam::VOMP_SYNC_EVENT_ID);
    const std::int64_t timeStamp = vuxTimeOf(received);
    const auto count = static_cast<std::int32_t>(received.getParameters(ObjParam::VO_PAR_BROWSER_CONTROL).size());
    // A push comes from the server itself and is checked against the current connection. Otherwise
    // the control was synchronised from elsewhere and is checked against the identity stored for
    // its provider.
    const bool push = received.getObjectMethod() == ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL;
    VornCoreMemory& memory = engine.getCoreMemory();
    auto reply = std::make_shared<VornCoreActionRecord>();
    reply->setObjectType(kType);
    for (std::int32_t j = 0; j < count; ++j) {
        const auto value = textAt(received, ObjParam::VO_PAR_BROWSER_CONTROL, j);
        const auto id = textAt(received, ObjParam::VO_PAR_BROWSER_CONTROL_ID, j);
        const auto url = textAt(received, ObjParam::VO_PAR_BROWSER_CONTROL_URL, j);
        const auto* spidParameter = atPosition(received, ObjParam::VO_PAR_BROWSER_CONTROL_SPID, j);
        const OptChars spid = spidParameter ? spidParameter->getCharParameterValue() : OptChars();
        if (isApplied(engine, eventId, timeStamp, VornCoreEventType::VORN_EVENT_TYPE_BROWSER_CONTROL_SYNC)) {
            continue;
        }
        requireFresh(engine, timeStamp);
        // The event is remembered only at the last control. With three controls, 0 and 1 are
        // applied while the event is still unknown, and 2 records it. Recorded at the first, it
        // would make isApplied skip the other two.
        if (j == count - 1) {
            addEvent(engine, eventId, timeStamp, VornCoreEventType::VORN_EVENT_TYPE_BROWSER_CONTROL_SYNC);
        }
        if (push) {
            if (isBrowserControlWriteEnabled(engine, spid, url)) {
                // An accepted push goes to the memory and to the I/O layer, and its id is listed
                // in the reply. A refused control sets the status but does not stop the loop, so
                // the remaining controls are still examined.
                memory.updateBrowserControl(spid, value, id, url, engine.getIndex());
                engine.getVornCore().getIO().updateBrowserControl(spid, value, id, url, engine.getIndex());
                reply->addActionParameter(ObjParam::VO_PAR_BROWSER_CONTROL_ID, VornCoreChars::fromUtf8(id));
            } else {
                engine.setStatusVorn(RetCode::VORN_RC_NBR);
            }
            continue;
        }
        // Another installation's control: only for a switched-on identity of
        // this container and an address of the browser-control domain.
        const auto owner = memory.findRecord(spid, engine.getIndex());
        if (owner && owner->getIdStatus() == IdRecordStatusType::ID_RECORD_STATUS_ON &&
            VornCoreMath::isInBrowserControlDomain(url, "http")) {
            memory.updateBrowserControl(spid, value, id, url, engine.getIndex());
        } else {
            engine.setStatusVorn(RetCode::VORN_RC_NBR);
        }
    }
    reply->setAction(push ? ObjMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL : ObjMethod::EOM_SYNCHRONIZE_XOBJECT);
    // One confirmation covers the whole record. It is also sent if the record had been applied
    // before or if controls were refused.
    reply->addSyncConfirmation(eventId, timeStamp);
    engine.addActionOutputRecord(std::move(reply));
}

bool VornCoreBrowserControlObject::isRequestedVariable(const std::optional<std::string>& name, const OptChars& scope) const {
    // Unset names and scopes are ruled out first. Without that test, an unset scope would equal a
    // requestedScope_ that has not been set.
    if (!name || !scope || scope != requestedScope_) {
        return false;
    }
    for (const auto& requested : requestedNames_) {
        if (requested == *name) {
            return true;
        }
    }
    return false;
}

void VornCoreBrowserControlObject::updateBrowserVariable(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                                              const VornCoreActionRecord& received) {
    const OptChars eventId = received.getCharActionParameter(ObjParam::VOMP_SYNC_EVENT_ID);
    const std::int64_t timeStamp = vuxTimeOf(received);
    const auto type = VornCoreEventType::VORN_EVENT_TYPE_BROWSER_VARIABLE_SYNC;
    const std::int32_t index = VornCoreMath::findExtObject(std::nullopt, kType, ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, &idRecord);
    if (!isApplied(engine, eventId, timeStamp, type)) {
        const auto name = VornCoreChars::toUtf8(received.getCharActionParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_NAME));
        const OptChars scope = received.getCharActionSecondaryParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_NAME);
        // A server writes only the variables of its own provider.
        if (!VornCoreMath::isSpidEqual(scope, serverSpid(engine))) {
            engine.setStatusVorn(RetCode::VORN_RC_NBR);
            engine.addActionOutputRecord(replyTo(ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, eventId, timeStamp));
            return;
        }
        requireFresh(engine, timeStamp);
        addEvent(engine, eventId, timeStamp, type);
        const OptBytes encrypted = received.getByteActionParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_ENCRYPTED_VALUE);
        const OptBytes key = received.getByteActionParameter(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY);
        const std::int64_t keyId = longOf(received.getCharActionSecondaryParameter(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY));
        const Level level = Level::create(received.getStringActionParameter(ObjParam::VOMP_SYNC_BROWSER_USER_VERIFICATION));
        if (!isPosition(index, idRecord)) {
            engine.setStatusVorn(RetCode::VORN_RC_NTD);
            return;
        }
        auto& stored = idRecord.getExtObjectRecord(index)->getEncryptedBrowserVariables();
        bool found = false;
        for (const auto& s : stored) {
            // Replaces the four fields that belong to one value together, as
            // writeBrowserVariableValue does, but takes them from the record unchanged. The key
            // and the value stay encrypted or plain just as the sender supplied them.
            if (s && sameVariable(*s, name, scope)) {
                s->setVariableEncryptedValue(encrypted);
                s->setKeyId(keyId);
                s->setKey(key);
                s->setVerificationLevel(level);
                found = true;
            }
        }
        if (!found) {
            auto added = std::make_shared<VornCoreBrowserVariableRecord>();
            added->setVariableName(name);
            added->setVariableScope(scope);
            added->setVariableEncryptedValue(encrypted);
            added->setKey(key);
            added->setKeyId(keyId);
            added->setVerificationLevel(level);
            stored.push_back(std::move(added));
        }
        VornCoreActionRecord& current = engine.getActionOutputRecord();
        // The value just stored needs the new key, but the decrypt request being built may hold
        // only the old one. Adding the new key and its id lets the server return it; otherwise
        // decryptValue would find nothing for the new id and the variable would be left out.
        if (current.getObjectMethod() == ObjMethod::VOM_DECRYPT_BROWSER_VARIABLES && isRequestedVariable(name, scope)) {
            current.addActionParameter(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY, key, keyId);
        }
    }
    // A record that was applied before skips the block above and is simply confirmed again.
    engine.addActionOutputRecord(replyTo(ObjMethod::VOM_SYNCHRONIZE_BROWSER_VARIABLES, eventId, timeStamp));
}

// Takes a clear value from the server and has it encrypted on the device.
// writeBrowserVariableValue creates the key and id, stores the result and sends it on, and it
// finds the identity again by scope, which is why the identity record is not used here.
void VornCoreBrowserControlObject::writeBrowserVariable(VornCoreIdRecord& /*idRecord*/, VornCoreEnginePort& engine,
                                             const VornCoreActionRecord& received) {
    const OptChars eventId = received.getCharActionParameter(ObjParam::VOMP_SYNC_EVENT_ID);
    const std::int64_t timeStamp = vuxTimeOf(received);
    // The event type is shared with updateBrowserVariable. An event id and time stamp already
    // handled there therefore count as applied here as well, and the other way round.
    const auto type = VornCoreEventType::VORN_EVENT_TYPE_BROWSER_VARIABLE_SYNC;
    if (!isApplied(engine, eventId, timeStamp, type)) {
        const OptChars scope = received.getCharActionSecondaryParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_NAME);
        if (!VornCoreMath::isSpidEqual(scope, serverSpid(engine))) {
            engine.setStatusVorn(RetCode::VORN_RC_NBR);
        } else {
            // The age check and the event come before the write. A record that is too old thus
            // changes nothing, and a repeated one does not create another key and another round of
            // synchronisation.
            requireFresh(engine, timeStamp);
            addEvent(engine, eventId, timeStamp, type);
            VornCoreBrowserVariable variable;
            variable.setVariableName(
                VornCoreChars::toUtf8(received.getCharActionParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_NAME)));
            variable.setVariableScope(scope);
            variable.setVariableValue(received.getStringActionParameter(ObjParam::VOMP_SYNC_BROWSER_VARIABLE_CLEAR_VALUE));
            variable.setVerificationLevel(
                Level::create(received.getStringActionParameter(ObjParam::VOMP_SYNC_BROWSER_USER_VERIFICATION)));
            writeBrowserVariableValue(engine, {variable});
        }
    }
    engine.addActionOutputRecord(replyTo(ObjMethod::VOM_WRITE_BROWSER_VARIABLES, eventId, timeStamp));
}

}  // namespace vorn
