#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/VornCoreChars.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/VornObjectMethod.h"

namespace vorn {

class VornCoreActionRecord;
class VornCoreEnginePort;
class VornCoreExtObjectProfile;
class VornCoreExtObjectRecord;
class VornCoreIdRecord;

// The crypto object of one run (type "KELMAR###VORN-CRYPTO"): key pairs made
// on request and handed to the server with the private key encrypted under
// the object key that only this client holds; decryption with such a key;
// short target keys encrypted and decrypted under the object key; and the
// object key's travel to the user's other installations under the shared
// secret. No key pair is kept; decrypted private keys and the object key's
// copies are wiped after use. A lookup answer that is no position is never
// used as an index.
class VornCoreCryptoObject {
public:
    using ActionRecords = std::vector<std::shared_ptr<VornCoreActionRecord>>;

    static bool isMethodSupported(VornObjectMethod method);
    static bool verifySecurityProfile(const VornCoreExtObjectProfile& /*profile*/) { return true; }

    void init(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine, bool implicit);
    bool implicitInit(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    static bool isInit(VornCoreEnginePort& engine);
    void read(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void deleteObject(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void refreshEncryptionKeys(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void encrypt(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine) { refreshEncryptionKeys(idRecord, engine); }
    void decrypt(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void readKey(VornCoreIdRecord& idRecord, VornCoreEnginePort& engine);
    void doSynchronize(VornCoreEnginePort& engine);
    void doUpdate(VornCoreEnginePort& engine, const ActionRecords& records);

    bool isNewObject() const { return newObject_; }

private:
    OptChars objectName_;
    bool newObject_ = false;
};

}  // namespace vorn
