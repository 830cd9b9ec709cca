#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorn {

// A service entry of the local tables as the screens keep it from a pushed
// browser command: the key (`name`, the command's name), the provider's
// display name and address, a description, the picture (Base64 text of PNG
// data), the scope (provider id), visibility (0 hidden, 1 shown) and the
// deleted mark of a user's own commands. The tables' own record derives from
// it and adds what else it stores (the description comes from its file).
class VornServiceRecord {
public:
    VornServiceRecord() = default;
    virtual ~VornServiceRecord() = default;
    VornServiceRecord(const VornServiceRecord&) = default;
    VornServiceRecord& operator=(const VornServiceRecord&) = default;

    const std::optional<std::string>& getName() const { return name_; }
    void setName(std::optional<std::string> v) { name_ = std::move(v); }
    const std::optional<std::string>& getProviderName() const { return providerName_; }
    void setProviderName(std::optional<std::string> v) { providerName_ = std::move(v); }
    const std::optional<std::string>& getProviderUrl() const { return providerUrl_; }
    void setProviderUrl(std::optional<std::string> v) { providerUrl_ = std::move(v); }
    const std::optional<std::string>& getDescription() const { return description_; }
    void setDescription(std::optional<std::string> v) { description_ = std::move(v); }
    const std::optional<std::string>& getImage() const { return image_; }
    void setImage(std::optional<std::string> v) { image_ = std::move(v); }
    const std::optional<std::string>& getScope() const { return scope_; }
    void setScope(std::optional<std::string> v) { scope_ = std::move(v); }
    std::int32_t getVisibility() const { return visibility_; }
    void setVisibility(std::int32_t v) { visibility_ = v; }
    bool isVisible() const { return visibility_ == 1; }
    bool isDeleted() const { return deleted_; }
    void setDeleted(bool v) { deleted_ = v; }

private:
    std::optional<std::string> name_;
    std::optional<std::string> providerName_;
    std::optional<std::string> providerUrl_;
    std::optional<std::string> description_;
    std::optional<std::string> image_;
    std::optional<std::string> scope_;
    std::int32_t visibility_ = 0;
    bool deleted_ = false;
};

}  // namespace vorn
