#include "foundation/text/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "foundation/bytes/SecureBytes.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {
namespace {

// EVP works on int lengths: feed it whole groups of at most this many bytes.
constexpr std::size_t kEncodeChunk = 3 * 1024 * 1024;
constexpr std::size_t kDecodeChunk = 4 * 1024 * 1024;

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

[[noreturn]] void malformed(const char* reason) {
    throw IllegalArgumentException(std::string("invalid Base64 text: ") + reason);
}

// Keys pass through here both ways: the working copies are wiped when they go.
template <class Buffer>
struct Wiped {
    Buffer buffer;
    ~Wiped() {
        buffer.resize(buffer.capacity());
        SecureBytes::wipe(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()));
    }
};

}  // namespace

std::string Base64::encode(std::span<const std::uint8_t> data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    Wiped<std::string> held;
    std::string& block = held.buffer;
    for (std::size_t offset = 0; offset < data.size(); offset += kEncodeChunk) {
        const std::size_t n = std::min(kEncodeChunk, data.size() - offset);
        block.assign((n + 2) / 3 * 4 + 1, '\0');
        const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(block.data()), data.data() + offset,
                                            static_cast<int>(n));
        out.append(block.data(), static_cast<std::size_t>(written));
    }
    return out;
}

Bytes Base64::decode(std::string_view text) {
    // Trailing whitespace goes; the last four characters form the last group
    // and must stand together; whitespace before it is skipped.
    std::size_t end = text.size();
    while (end > 0 && isSkipped(text[end - 1])) {
        --end;
    }
    std::size_t lastGroup = end;
    for (int kept = 0; kept < 4 && lastGroup > 0; ++kept) {
        --lastGroup;
        if (isSkipped(text[lastGroup])) {
            malformed("whitespace inside the last group");
        }
    }
    Wiped<std::string> cleaned;
    std::string& clean = cleaned.buffer;
    clean.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
        if (i >= lastGroup || !isSkipped(text[i])) {
            clean.push_back(text[i]);
        }
    }
    if (clean.empty()) {
        return {};
    }
    if (clean.size() % 4 != 0) {
        malformed("length is not a multiple of four");
    }
    std::size_t padding = 0;
    const std::size_t last = clean.size() - 4;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const char c = clean[i];
        if (isAlphabet(c)) {
            if (padding != 0) {
                malformed("data after padding");
            }
            continue;
        }
        if (c != '=' || i < last + 2) {
            malformed("character outside the alphabet");
        }
        ++padding;
    }
    Bytes out;
    out.reserve(clean.size() / 4 * 3);
    Wiped<Bytes> held;
    Bytes& block = held.buffer;
    for (std::size_t offset = 0; offset < clean.size(); offset += kDecodeChunk) {
        const std::size_t n = std::min(kDecodeChunk, clean.size() - offset);
        block.assign(n / 4 * 3, 0);
        const int written = EVP_DecodeBlock(block.data(), reinterpret_cast<const unsigned char*>(clean.data() + offset),
                                            static_cast<int>(n));
        if (written < 0) {
            malformed("undecodable group");
        }
        out.insert(out.end(), block.begin(), block.begin() + written);
    }
    out.resize(out.size() - padding);
    return out;
}

}  // namespace vorn
