#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// The key-store tags of one RSA pair: the application's tag prefix (the
// `VORN_APP_ID` setting) followed by ".privatekey" and ".publickey", each
// with the same time suffix once a pair is made.
class RsaHelper {
public:
    RsaHelper();

    const std::string& getPrivateTag() const { return privateTag_; }
    const std::string& getPublicTag() const { return publicTag_; }
    // New tags for a pair made at `millis` (milliseconds since 1970).
    void retag(std::int64_t millis);

    static std::string basePrivateTag();
    static std::string basePublicTag();
    // The milliseconds as a decimal with six digits after the point.
    static std::string timeSuffix(std::int64_t millis);

private:
    std::string privateTag_;
    std::string publicTag_;
};

}  // namespace vorn
