#pragma once

#include <map>
#include <optional>
#include <string>

namespace vorn {

// The MIME data of a message: its content type and further HTTP headers.
class SOAPMessageHeader {
public:
    const std::optional<std::string>& getContentType() const { return contentType_; }
    void setContentType(std::optional<std::string> contentType) { contentType_ = std::move(contentType); }
    const std::map<std::string, std::string>& getMimeExtraHeader() const { return mimeExtraHeader_; }
    // A "content-type" header (any case, surrounding spaces, tabs and other
    // control characters ignored) is not
    // stored: the content type has its own field.
    void addMimeHeader(const std::string& name, const std::string& value);

private:
    std::optional<std::string> contentType_;
    std::map<std::string, std::string> mimeExtraHeader_;
};

}  // namespace vorn
