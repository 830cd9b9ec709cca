#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Mapable.h"

namespace vorn {

// One service of the user's workspace, as a server's browser command pushed
// it; the services table keys it by its name. The version and the
// description come only from the stored file.
class ServiceVO : public Mapable {
public:
    ServiceVO() = default;

    const std::optional<std::string>& getName() const { return name_; }
    void setName(std::optional<std::string> v) { name_ = std::move(v); }
    const std::optional<std::string>& getVersion() const { return version_; }
    const std::optional<std::string>& getProviderName() const { return providerName_; }
    void setProviderName(std::optional<std::string> v) { providerName_ = std::move(v); }
    const std::optional<std::string>& getDescription() const { return description_; }
    const std::optional<std::string>& getProviderUrl() const { return providerUrl_; }
    void setProviderUrl(std::optional<std::string> v) { providerUrl_ = std::move(v); }
    std::int32_t getVisibility() const { return visibility_; }
    void setVisibility(std::int32_t v) { visibility_ = v; }
    bool isVisible() const { return visibility_ == 1; }
    const std::optional<std::string>& getImage() const { return image_; }
    void setImage(std::optional<std::string> v) { image_ = std::move(v); }
    const std::optional<std::string>& getScope() const { return scope_; }
    void setScope(std::optional<std::string> v) { scope_ = std::move(v); }
    bool isDeleted() const { return deleted_; }
    void setDeleted(bool v) { deleted_ = v; }

    // "name", "version", "providerName", "description", "providerUrl" and
    // "visibility" are required; "image" is written only when present;
    // "scope" always (null allowed); "deleted" defaults to false.
    void map(MappedObject& target) const override;
    void unmap(const MappedObject& source) override;

private:
    std::optional<std::string> name_;
    std::optional<std::string> version_;
    std::optional<std::string> providerName_;
    std::optional<std::string> description_;
    std::optional<std::string> providerUrl_;
    std::int32_t visibility_ = 0;
    std::optional<std::string> image_;
    std::optional<std::string> scope_;
    bool deleted_ = false;
};

}  // namespace vorn
