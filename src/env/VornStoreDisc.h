#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crypto/entropy/OnGlobalUpdateSeedNotifyListener.h"
#include "env/VornBuildParams.h"
#include "env/VornSaveLoad.h"
#include "platform/storage/Storage.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The one door to the program's files. A platform subclass supplies the raw
// primitives; this class adds UTF-8 text verified by reading it back, and the
// identity file: the KSON header, "#", the KSON body, with the body's digest
// in the header, kept as a main file and a secondary copy. Results of the
// writes: 1 written (and verified), -1 not written or not verified, -9 the
// write failed with an error.
class VornStoreDisc : public OnGlobalUpdateSeedNotifyListener {
public:
    static constexpr std::string_view ACTUAL_STORE_VERSION = "4.0";
    static constexpr std::string_view STORE_VERSION_31 = "3.1_NONE";

    explicit VornStoreDisc(std::shared_ptr<VornBuildParams> params);
    ~VornStoreDisc() override = default;
    VornStoreDisc(const VornStoreDisc&) = delete;
    VornStoreDisc& operator=(const VornStoreDisc&) = delete;

    // Passes the entropy pool's notice on to the listener set here, if any.
    void notifyUpdate(const Bytes& notice) override;
    void setGlobalUpdateListener(std::shared_ptr<OnGlobalUpdateSeedNotifyListener> listener);

    const std::shared_ptr<VornBuildParams>& getVornParams() const { return params_; }
    virtual std::string getActualStoreVersion() const { return std::string(ACTUAL_STORE_VERSION); }
    virtual std::string get31StoreVersion() const { return std::string(STORE_VERSION_31); }

    virtual OptBytes readFile(const std::string& name) = 0;
    virtual std::int32_t writeFile(const std::string& name, const Bytes& bytes) = 0;
    virtual std::int32_t writeFileTxt(const std::string& name, const std::string& text);
    virtual std::optional<std::string> readTxtFile(const std::string& name) = 0;
    // At most two attempts, each a write and a read-back compare; a good
    // first attempt costs exactly one write and one read.
    virtual std::int32_t secureWriteTxtFile(const std::string& name, const std::string& text);
    virtual bool writeSync(const std::string& name, const Bytes& bytes) = 0;

    // Writes the main file; only after a good one, the secondary copy (whose
    // result is dropped). Returns the main file's result.
    virtual std::int32_t saveVorn(const VornSaveLoad& body, const std::string& mainName,
                                  const std::string& secondaryName);
    // The same with the body's text made already, as parts one after another
    // (Serializer::serialize of `body`, or what VornSaveLoadTexts makes of
    // it) behind two places for the header and its "#", which each copy
    // fills. `digest` goes in as the body's digest when that text was
    // digested before, else none, and comes out as the body's digest once
    // made (whatever the writes gave).
    static constexpr std::size_t HEADER_PARTS = 2;
    std::int32_t saveVornParts(const VornSaveLoad& body, std::span<std::string_view> parts,
                               const std::string& mainName, const std::string& secondaryName, OptBytes& digest);
    // The verified text write of a text given as parts one after another, so
    // that a large file is written and compared without a copy of itself;
    // the results of secureWriteTxtFile.
    virtual std::int32_t secureWriteParts(const std::string& name, std::span<const std::string_view> parts);
    // The body with its digest verdict, or none when the file does not exist
    // or cannot be read, split or parsed, or names an unknown digest.
    virtual std::shared_ptr<VornSaveLoad> loadVorn(const std::string& name);
    // The same, with the file's whole text in `fileText` once it was read
    // (the caller wipes it); empty when it was not.
    std::shared_ptr<VornSaveLoad> loadVorn(const std::string& name, std::string& fileText);
    // The digest of the text's UTF-8 bytes. Only "SHA-256" and "SHA-1" (any
    // ASCII case) are file digests; another name fails with NoSuchAlgorithmException.
    virtual Bytes createHash(std::string_view text, const std::optional<std::string>& method);
    // The same of texts one after another.
    Bytes createHash(std::span<const std::string_view> parts, const std::optional<std::string>& method);
    virtual Bytes createSignature(const Bytes& data) { return data; }

    // The digest the identity file's header names, read from the start of
    // the file alone; none when the file is missing or its start holds no
    // header with a digest.
    std::optional<Bytes> readVornDigest(const std::string& name);
    // The digest the header at the start of an identity file's text names;
    // none when it holds no header with a digest.
    static std::optional<Bytes> digestOfText(std::string_view fileText);
    // The first `limit` bytes of the file, or none for a missing or
    // unreadable one.
    virtual OptBytes readFileStart(const std::string& name, std::size_t limit);
    // What tells the file's present content from any other (see
    // Storage::revision); none while it is missing. A disc without
    // revisions answers none.
    virtual std::optional<std::string> revision(const std::string& /*name*/) { return std::nullopt; }
    // The named lock of the files (Storage::tryLock): none while another
    // program holds it. A disc that shares its files with nobody grants it.
    virtual std::unique_ptr<Storage::Lock> tryLock(const std::string& /*name*/) {
        return std::make_unique<Storage::Lock>();
    }

    virtual bool deleteFile(const std::string& name) = 0;
    virtual bool ExistsFile(const std::string& name) = 0;
    bool ExistsAnyFile(const std::string& first, const std::string& second);
    bool ExistsBothFiles(const std::string& first, const std::string& second);
    // Drops what interrupted writes left behind, unread.
    virtual void removeLeftovers() {}

    const OptBytes& getTokenIdentification() const { return tokenIdentification_; }
    void setTokenIdentification(const OptBytes& bytes) { tokenIdentification_ = bytes; }

protected:
    // The monitor of the loads and existence tests; subclasses take it too.
    std::recursive_mutex& monitor() { return monitor_; }

private:
    std::int32_t writeOne(const VornSaveLoad& body, std::span<std::string_view> parts, const std::string& name,
                          OptBytes& hash);

    std::shared_ptr<VornBuildParams> params_;
    OptBytes tokenIdentification_;
    std::shared_ptr<OnGlobalUpdateSeedNotifyListener> globalUpdateListener_;
    std::mutex listenerMutex_;
    std::recursive_mutex monitor_;
};

}  // namespace vorn
