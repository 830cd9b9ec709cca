#include "protocol/messages/soap/Base64.h"

#include <exception>
#include <string>

#include "foundation/text/Base64.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn::soap {

namespace {

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string causeOf(const Exception& error) { return error.getMessage().value_or(std::string()); }

}  // namespace

std::string Base64::encode(std::span<const std::uint8_t> data) {
    try {
        return vorn::Base64::encode(data);
    } catch (const Exception& error) {
        throw RuntimeException("exception encoding base64 string: " + causeOf(error));
    } catch (const std::exception& error) {
        throw RuntimeException("exception encoding base64 string: " + std::string(error.what()));
    }
}

Bytes Base64::decode(std::string_view text) {
    std::string significant;
    significant.reserve(text.size());
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 127) {
            throw IllegalArgumentException(std::string("invalid Base64 text: byte outside ASCII"));
        }
        if (!isSkipped(c)) {
            significant.push_back(c);
        }
    }
    if (significant.size() < 4) {
        throw IllegalArgumentException(std::string("invalid Base64 text: fewer than four characters"));
    }
    return vorn::Base64::decode(significant);
}

Bytes Base64::decode(std::span<const std::uint8_t> text) {
    try {
        return decode(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    } catch (const Exception& error) {
        throw RuntimeException("exception decoding base64 string: " + causeOf(error));
    } catch (const std::exception& error) {
        throw RuntimeException("exception decoding base64 string: " + std::string(error.what()));
    }
}

}  // namespace vorn::soap
