/*
 * Maps the storage's exceptions to the disc's result codes, none or false: reads, writes, deletes
 * and the cleanup catch what the storage throws, while the existence test, `revision` and
 * `tryLock` let it through. Byte and text writes run through `resultOf` and `writeBytes`;
 * `secureWriteParts` goes to the storage directly and pairs each write with a comparison of the
 * stored entry. The inherited monitor is held for text writes, for the write step of
 * `secureWriteParts` and for the existence test, but not for reads or byte writes.
 */
#include "env/VornStoreDiscPlatform.h"

#include <algorithm>

#include "crypto/errors/NoSuchAlgorithmException.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/log/Log.h"
#include "foundation/text/Utf8.h"
#include "foundation/text/Utf8Check.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/IOException.h"

namespace vorn {

namespace {

constexpr std::string_view TAG = "VornStoreDiscCN1";

// ASCII or valid UTF-8 comes back byte for byte; other input takes a round trip through UTF-16.
// The bytes 41 C3 A9 fail the ASCII test at C3, pass the full check and return unchanged. Empty
// input counts as ASCII.
std::string decodeUtf8(const Bytes& bytes) {
    std::string text(bytes.begin(), bytes.end());
    // Stored files are mostly ASCII: only text with other bytes needs the full check.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    if (ascii || Utf8Check::isValid(text)) {
        return text;
    }
    return Utf8::fromUtf16(Utf8::toUtf16(text, Utf8::Surrogates::Reject), std::nullopt);
}

}  // namespace

VornStoreDiscPlatform::VornStoreDiscPlatform(std::shared_ptr<VornBuildParams> params)
    : VornStoreDiscPlatform(std::move(params), Storage::get()) {}

VornStoreDiscPlatform::VornStoreDiscPlatform(std::shared_ptr<VornBuildParams> params, std::shared_ptr<Storage> storage)
    : VornStoreDisc(std::move(params)), storage_(std::move(storage)) {}

OptBytes VornStoreDiscPlatform::readFile(const std::string& name) {
    Log::d(TAG, "Reading file: " + name);
    try {
        return storage_->read(name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> VornStoreDiscPlatform::readTxtFile(const std::string& name) {
    Log::d(TAG, "Reading: " + name);
    try {
        return decodeUtf8(storage_->read(name));
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
        return std::nullopt;
    }
}

bool VornStoreDiscPlatform::writeSync(const std::string& name, const Bytes& bytes) { return writeBytes(name, bytes); }

// Takes a span so that byte vectors and string data share one path without a copy.
bool VornStoreDiscPlatform::writeBytes(const std::string& name, std::span<const std::uint8_t> bytes) {
    Log::d(TAG, "Writing: " + name);
    try {
        storage_->write(name, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int32_t VornStoreDiscPlatform::resultOf(const std::string& name, std::span<const std::uint8_t> bytes) {
    try {
        return writeBytes(name, bytes) ? 1 : -1;
    } catch (const IOException&) {
        ExceptionListener::catchGeneralException(
            NoSuchAlgorithmException(std::string(CoreErrors::UNSUPPORTED_FEATURE)));
        return -9;
    }
}

std::int32_t VornStoreDiscPlatform::writeFile(const std::string& name, const Bytes& bytes) {
    return resultOf(name, bytes);
}

std::int32_t VornStoreDiscPlatform::writeFileTxt(const std::string& name, const std::string& text) {
    // The monitor is recursive, so a caller that already holds it can come in here.
    std::lock_guard lock(monitor());
    // The text is written as it is, without a copy.
    return resultOf(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::int32_t VornStoreDiscPlatform::secureWriteParts(const std::string& name,
                                                    std::span<const std::string_view> parts) {
    // As the verified text write: at most two attempts, each a write and a compare.
    std::int32_t result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Log::d(TAG, "Writing: " + name);
        try {
            // The lock covers the write alone and is released before the comparison below.
            std::lock_guard lock(monitor());
            storage_->write(name, parts);
            result = 1;
        } catch (const std::exception&) {
            result = -1;
        }
        if (result == 1) {
            try {
                // The comparison decides success: a write that returned normally but whose entry
                // differs still counts as failed and uses up its attempt.
                if (storage_->holds(name, parts)) {
                    return 1;
                }
            } catch (const std::exception& error) {
                // A comparison that throws is logged and treated like a mismatch, so the second
                // attempt still runs.
                Log::e(TAG, error.what(), error);
            }
            result = -1;
        }
    }
    // Success returned inside the loop, so this is -1 after two failed attempts.
    return result;
}

bool VornStoreDiscPlatform::deleteFile(const std::string& name) {
    try {
        storage_->remove(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool VornStoreDiscPlatform::ExistsFile(const std::string& name) {
    std::lock_guard lock(monitor());
    return storage_->exists(name);
}

OptBytes VornStoreDiscPlatform::readFileStart(const std::string& name, std::size_t limit) {
    try {
        return storage_->readStart(name, limit);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> VornStoreDiscPlatform::revision(const std::string& name) {
    return storage_->revision(name);
}

std::unique_ptr<Storage::Lock> VornStoreDiscPlatform::tryLock(const std::string& name) {
    return storage_->tryLock(name);
}

void VornStoreDiscPlatform::removeLeftovers() {
    try {
        storage_->removeLeftovers();
    } catch (const std::exception& error) {
        // A failed cleanup is logged and dropped, so the caller carries on.
        Log::e(TAG, error.what(), error);
    }
}

}  // namespace vorn
