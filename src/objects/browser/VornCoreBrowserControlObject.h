#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/VornCoreBrowserVariable.h"
#include "core/VornCoreChars.h"
#include "vocabulary/objects/BrowserVariableVerificationLevel.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class BrowserControlSet;
class VornCoreActionRecord;
class VornCoreBrowserVariableRecord;
class VornCoreEnginePort;
class VornCoreExtObjectProfile;
class VornCoreIdRecord;

// The browser-control object of one run (type "KELMAR###BROWSER-CONTROL"):
// browser variables of one provider, each value encrypted on the device under
// a key of its own, that key kept in the clear or, for a protected level,
// under the object's public key so that only the identity server can open it
// (a read of a protected variable asks that server in a nested run); and the
// browser controls that servers push, kept in the store and synchronised.
// Value keys are wiped after use; a lookup answer that is no position is
// never used as an index.
class VornCoreBrowserControlObject {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;
    using Variables = std::vector<VornCoreBrowserVariable>;

    VornCoreBrowserControlObject() = default;
    ~VornCoreBrowserControlObject();
    VornCoreBrowserControlObject(const VornCoreBrowserControlObject&) = delete;
    VornCoreBrowserControlObject& operator=(const VornCoreBrowserControlObject&) = delete;

    static bool isMethodSupported(VornObjectMethod method);
    static bool verifySecurityProfile(const VornCoreExtObjectProfile& /*profile*/) { return true; }

    // --- the object
    void init(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool implicit);
    bool implicitInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    static bool isInit(VornCoreEnginePort& engine);
    void read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);

    // --- variables
    bool isBrowserVariable(VornCoreEnginePort& engine, const OptChars& scope, const std::string& name);
    VornReturnCode writeBrowserVariableValue(VornCoreEnginePort& engine, const Variables& variables);
    std::optional<Variables> readBrowserVariables(VornCoreEnginePort& engine, const OptChars& scope,
                                                  const std::vector<std::string>& names);
    VornReturnCode decryptKeysOnVux(VornCoreEnginePort& engine, const OptChars& scope, const ActionRecords& requests,
                                    BrowserVariableVerificationLevel level);
    VornReturnCode secondaryVerify(const OptBytes& secret, std::int32_t lfIndex, const ActionRecords& requests,
                                   VornCoreEnginePort& engine, const OptChars& scope);
    static std::int64_t getNewKeyId(const std::vector<std::shared_ptr<VornCoreBrowserVariableRecord>>& variables);
    static OptBytes encryptValue(const std::optional<std::string>& value, const OptBytes& valueKey,
                                 const VornCoreExtObjectProfile& profile);
    static OptBytes encryptKey(const OptBytes& valueKey, const OptBytes& publicKey,
                               const VornCoreExtObjectProfile& profile, BrowserVariableVerificationLevel level);

    // --- synchronisation
    void doSynchronize(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int32_t index);
    void doSynchronizeAllBrowserControl(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, std::int64_t time);
    static std::shared_ptr<VornCoreActionRecord> doSynchronizeBrowserControl(
        const std::vector<std::shared_ptr<BrowserControlSet>>& controls, const OptChars& spid, std::int64_t time);
    static std::shared_ptr<VornCoreActionRecord> doSynchronizeBrowserVariable(
        const std::optional<std::string>& name, const OptChars& scope, const OptBytes& encryptedValue,
        const OptBytes& key, std::int64_t keyId, BrowserVariableVerificationLevel level, std::int64_t time);
    void doUpdate(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const ActionRecords& records);
    bool isRequestedVariable(const std::optional<std::string>& name, const OptChars& scope) const;
    static bool isBrowserControlWriteEnabled(VornCoreEnginePort& engine, const OptChars& spid,
                                             const std::optional<std::string>& url);

    // The read state that a nested run's handler takes over.
    const OptChars& getRequestedScope() const { return requestedScope_; }
    const std::vector<std::string>& getRequestedNames() const { return requestedNames_; }

private:
    // Adds the object named objectName_ with the settings that `from` carries;
    // a `request` without parameters is malformed. Marks it `created`, where given.
    std::int32_t addObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const VornCoreActionRecord& request,
                           const VornCoreActionRecord& from, bool* created);
    void updateInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, const VornCoreActionRecord& record);
    void updateBrowserControl(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                              const VornCoreActionRecord& record);
    void updateBrowserVariable(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                               const VornCoreActionRecord& record);
    void writeBrowserVariable(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine,
                              const VornCoreActionRecord& record);
    void collectKeys(const ActionRecords& records);
    std::optional<std::string> decryptValue(const OptBytes& encryptedValue, std::int64_t keyId,
                                            const VornCoreExtObjectProfile& profile) const;
    void clearKeys();

    OptChars objectName_;
    bool newObject_ = false;
    std::vector<OptBytes> decryptedKeys_;
    std::vector<std::int64_t> decryptedKeyIds_;
    OptChars requestedScope_;
    std::vector<std::string> requestedNames_;
};

}  // namespace vorn
