#pragma once

#include <memory>
#include <span>

#include "env/VornStoreDisc.h"
#include "platform/storage/Storage.h"

namespace vorn {

// The storage disc over the platform's store of named entries.
class VornStoreDiscPlatform : public VornStoreDisc {
public:
    // Over the installed platform storage.
    explicit VornStoreDiscPlatform(std::shared_ptr<VornBuildParams> params);
    VornStoreDiscPlatform(std::shared_ptr<VornBuildParams> params, std::shared_ptr<Storage> storage);

    // None for a missing or unreadable entry, silently.
    OptBytes readFile(const std::string& name) override;
    std::int32_t writeFile(const std::string& name, const Bytes& bytes) override;
    std::int32_t writeFileTxt(const std::string& name, const std::string& text) override;
    // None for a missing or unreadable entry (logged); bytes that are not
    // UTF-8 read as U+FFFD.
    std::optional<std::string> readTxtFile(const std::string& name) override;
    bool writeSync(const std::string& name, const Bytes& bytes) override;
    // Written from the parts and compared with them piece by piece: no copy
    // of the text is made, none is read back whole.
    std::int32_t secureWriteParts(const std::string& name, std::span<const std::string_view> parts) override;
    bool deleteFile(const std::string& name) override;
    bool ExistsFile(const std::string& name) override;
    void removeLeftovers() override;
    OptBytes readFileStart(const std::string& name, std::size_t limit) override;
    std::optional<std::string> revision(const std::string& name) override;
    std::unique_ptr<Storage::Lock> tryLock(const std::string& name) override;

    const std::shared_ptr<Storage>& getStorage() const { return storage_; }

private:
    std::int32_t resultOf(const std::string& name, std::span<const std::uint8_t> bytes);
    bool writeBytes(const std::string& name, std::span<const std::uint8_t> bytes);

    std::shared_ptr<Storage> storage_;
};

}  // namespace vorn
