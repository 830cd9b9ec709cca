#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// The fixed configuration a build carries: the names of its data files, the
// digest of the identity file, the secondary-file delay and the limits and
// lengths proposed for a new security profile (times in seconds). This base
// holds the general defaults; VornBuildParamsProduct the product line's
// values; VornBuildParamsInstalled, the one that is created, the device's
// bare file names. Nothing changes the values after construction.
class VornBuildParams {
public:
    static constexpr std::string_view FILE_SEPARATOR = "/";

    VornBuildParams();
    virtual ~VornBuildParams() = default;
    VornBuildParams(const VornBuildParams&) = default;
    VornBuildParams& operator=(const VornBuildParams&) = default;

    const std::optional<std::string>& getVornMemoryRecordVersion() const { return memoryRecordVersion_; }
    void setVornMemoryRecordVersion(std::optional<std::string> v) { memoryRecordVersion_ = std::move(v); }
    const std::optional<std::string>& getDataPath() const { return dataPath_; }
    // Stores the trimmed path, followed by the separator unless it is empty or
    // already ends with one, and rebuilds all ten file names from it.
    void setDataPath(std::string_view path);
    const std::optional<std::string>& getVornFileFullName() const { return vornFile_; }
    void setVornFileFullName(std::optional<std::string> v) { vornFile_ = std::move(v); }
    const std::optional<std::string>& getVornSecondaryFileFullName() const { return vornSecondaryFile_; }
    void setVornSecondaryFileFullName(std::optional<std::string> v) { vornSecondaryFile_ = std::move(v); }
    const std::optional<std::string>& getVornProvidersFileFullName() const { return providersFile_; }
    void setVornProvidersFileFullName(std::optional<std::string> v) { providersFile_ = std::move(v); }
    // Nothing sets it.
    std::optional<std::string> getVornProvidersFileFullNameOld() const { return std::nullopt; }
    const std::optional<std::string>& getBookmarksFileFullName() const { return bookmarksFile_; }
    void setBookmarksFileFullName(std::optional<std::string> v) { bookmarksFile_ = std::move(v); }
    const std::optional<std::string>& getVornServicesFileFullName() const { return servicesFile_; }
    void setVornServicesFileFullName(std::optional<std::string> v) { servicesFile_ = std::move(v); }
    const std::optional<std::string>& getVornHistoryFileFullName() const { return historyFile_; }
    void setVornHistoryFileFullName(std::optional<std::string> v) { historyFile_ = std::move(v); }
    const std::optional<std::string>& getVornSettingsFileFullName() const { return settingsFile_; }
    void setVornSettingsFileFullName(std::optional<std::string> v) { settingsFile_ = std::move(v); }
    const std::optional<std::string>& getVornGlobalSettingsFileFullName() const { return globalSettingsFile_; }
    void setVornGlobalSettingsFileFullName(std::optional<std::string> v) { globalSettingsFile_ = std::move(v); }
    const std::optional<std::string>& getVornNewSettingsFileFullName() const { return newSettingsFile_; }
    void setVornNewSettingsFileFullName(std::optional<std::string> v) { newSettingsFile_ = std::move(v); }
    const std::optional<std::string>& getVornSessionsFileFullName() const { return sessionsFile_; }
    void setVornSessionsFileFullName(std::optional<std::string> v) { sessionsFile_ = std::move(v); }

    std::int32_t getVornSecondaryFileDelay() const { return secondaryFileDelay_; }
    void setVornSecondaryFileDelay(std::int32_t v) { secondaryFileDelay_ = v; }
    const std::optional<std::string>& getVornFileDigestMethod() const { return fileDigestMethod_; }
    void setVornFileDigestMethod(std::optional<std::string> v) { fileDigestMethod_ = std::move(v); }
    std::int64_t getVornSpValidityTime() const { return spValidityTime_; }
    void setVornSpValidityTime(std::int64_t v) { spValidityTime_ = v; }
    std::int64_t getVornSpOrangeTime() const { return spOrangeTime_; }
    void setVornSpOrangeTime(std::int64_t v) { spOrangeTime_ = v; }
    std::int32_t getVornSpValidityCount() const { return spValidityCount_; }
    void setVornSpValidityCount(std::int32_t v) { spValidityCount_ = v; }
    std::int32_t getVornSpOrangeCount() const { return spOrangeCount_; }
    void setVornSpOrangeCount(std::int32_t v) { spOrangeCount_ = v; }
    std::int32_t getVornSpSharedSecretLength() const { return spSharedSecretLength_; }
    void setVornSpSharedSecretLength(std::int32_t v) { spSharedSecretLength_ = v; }
    std::int32_t getVornSpAuthKeyLength() const { return spAuthKeyLength_; }
    void setVornSpAuthKeyLength(std::int32_t v) { spAuthKeyLength_ = v; }
    std::int32_t getVornSpReplicaKeyLength() const { return spReplicaKeyLength_; }
    void setVornSpReplicaKeyLength(std::int32_t v) { spReplicaKeyLength_ = v; }
    std::int32_t getVornSpRandomStringLength() const { return spRandomStringLength_; }
    void setVornSpRandomStringLength(std::int32_t v) { spRandomStringLength_ = v; }
    std::int32_t getVornSpAsymetricKeySize() const { return spAsymetricKeySize_; }
    void setVornSpAsymetricKeySize(std::int32_t v) { spAsymetricKeySize_ = v; }

private:
    std::optional<std::string> memoryRecordVersion_;
    std::optional<std::string> dataPath_;
    std::optional<std::string> vornFile_;
    std::optional<std::string> vornSecondaryFile_;
    std::optional<std::string> providersFile_;
    std::optional<std::string> bookmarksFile_;
    std::optional<std::string> servicesFile_;
    std::optional<std::string> historyFile_;
    std::optional<std::string> settingsFile_;
    std::optional<std::string> globalSettingsFile_;
    std::optional<std::string> newSettingsFile_;
    std::optional<std::string> sessionsFile_;
    std::int32_t secondaryFileDelay_ = 100;
    std::optional<std::string> fileDigestMethod_ = std::string("SHA-256");
    std::int64_t spValidityTime_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t spOrangeTime_ = 315360000;  // 3650 days
    std::int32_t spValidityCount_ = std::numeric_limits<std::int32_t>::max();
    std::int32_t spOrangeCount_ = 5;
    std::int32_t spSharedSecretLength_ = 8;
    std::int32_t spAuthKeyLength_ = 0;
    std::int32_t spReplicaKeyLength_ = 8;
    std::int32_t spRandomStringLength_ = 8;
    std::int32_t spAsymetricKeySize_ = 2048;
};

}  // namespace vorn
