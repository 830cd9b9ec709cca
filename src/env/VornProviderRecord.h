#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// A service provider as the workflow sees it in the local tables: the key
// (`name`, the provider's identifier), display name, home URL, confirmation
// level, visibility and picture (Base64 text of PNG data). The tables' own
// provider record derives from it and adds what else it stores.
class VornProviderRecord {
public:
    VornProviderRecord() = default;
    virtual ~VornProviderRecord() = default;
    VornProviderRecord(const VornProviderRecord&) = default;
    VornProviderRecord& operator=(const VornProviderRecord&) = default;

    const std::optional<std::string>& getName() const { return name_; }
    void setName(std::optional<std::string> v) { name_ = std::move(v); }
    const std::optional<std::string>& getProviderName() const { return providerName_; }
    void setProviderName(std::optional<std::string> v) { providerName_ = std::move(v); }
    const std::optional<std::string>& getProviderUrl() const { return providerUrl_; }
    void setProviderUrl(std::optional<std::string> v) { providerUrl_ = std::move(v); }
    std::int32_t getSecurityLevel() const { return securityLevel_; }
    // A level below -1 or above 2 is stored as -1.
    void setSecurityLevel(std::int32_t v) { securityLevel_ = (v < -1 || v > 2) ? -1 : v; }
    // 1 means visible; new providers of the workflow get 1.
    std::int32_t getVisibility() const { return visibility_; }
    void setVisibility(std::int32_t v) { visibility_ = v; }
    bool isVisibility() const { return visibility_ == 1; }
    const std::optional<std::string>& getImage() const { return image_; }
    void setImage(std::optional<std::string> v) { image_ = std::move(v); }

private:
    std::optional<std::string> name_;
    std::optional<std::string> providerName_;
    std::optional<std::string> providerUrl_;
    std::int32_t securityLevel_ = 0;
    std::int32_t visibility_ = 0;
    std::optional<std::string> image_;
};

}  // namespace vorn
