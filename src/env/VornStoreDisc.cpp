#include "env/VornStoreDisc.h"

#include "env/VornSaveLoadInfo.h"

#include "core/VornCoreMath.h"
#include "crypto/entropy/EntropySeed.h"
#include "crypto/errors/NoSuchAlgorithmException.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/log/ExceptionListener.h"
#include "foundation/bytes/SecureBytes.h"
#include "foundation/log/Log.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/IOException.h"

namespace vorn {

namespace {

constexpr std::string_view TAG = "VornStoreDisc";
// The header is a version and two Base64 values: it ends well within this.
constexpr std::size_t HEADER_LIMIT = 4096;

std::span<const std::uint8_t> utf8Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The pool's accumulated value as its preferences hold it now.
OptBytes currentGlobalAcu() {
    auto pool = EntropySeed::getInstance();
    auto preferences = pool->getSharedPreferences();
    return preferences ? preferences->getBytes(EntropySeed::GLOBAL_ACU, std::nullopt) : std::nullopt;
}

}  // namespace

VornStoreDisc::VornStoreDisc(std::shared_ptr<VornBuildParams> params) : params_(std::move(params)) {}

void VornStoreDisc::notifyUpdate(const Bytes& notice) {
    std::shared_ptr<OnGlobalUpdateSeedNotifyListener> listener;
    {
        std::lock_guard lock(listenerMutex_);
        listener = globalUpdateListener_;
    }
    if (listener) {
        listener->notifyUpdate(notice);
    }
}

void VornStoreDisc::setGlobalUpdateListener(std::shared_ptr<OnGlobalUpdateSeedNotifyListener> listener) {
    std::lock_guard lock(listenerMutex_);
    globalUpdateListener_ = std::move(listener);
}

std::int32_t VornStoreDisc::writeFileTxt(const std::string& name, const std::string& text) {
    const auto bytes = utf8Bytes(text);
    return writeFile(name, Bytes(bytes.begin(), bytes.end()));
}

std::int32_t VornStoreDisc::secureWriteTxtFile(const std::string& name, const std::string& text) {
    std::int32_t result = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        result = writeFileTxt(name, text);
        if (result == 1) {
            const auto back = readTxtFile(name);
            if (back && *back == text) {
                return 1;
            }
            result = -1;
        }
    }
    return result;
}

namespace {

// The file's own digest name: only the two known ones are taken.
std::string_view fileDigest(const std::optional<std::string>& method) {
    if (method && AsciiCase::equalsIgnoreCase(*method, "SHA-256")) {
        return "SHA-256";
    }
    if (method && AsciiCase::equalsIgnoreCase(*method, "SHA-1")) {
        return "SHA-1";
    }
    throw NoSuchAlgorithmException("no file digest " + method.value_or("null"));
}

}  // namespace

Bytes VornStoreDisc::createHash(std::string_view text, const std::optional<std::string>& method) {
    return VornCryptoServices::newFileDigest(fileDigest(method), utf8Bytes(text), Bytes{});
}

Bytes VornStoreDisc::createHash(std::span<const std::string_view> parts, const std::optional<std::string>& method) {
    return VornCryptoServices::newFileDigest(fileDigest(method), parts);
}

std::int32_t VornStoreDisc::secureWriteParts(const std::string& name, std::span<const std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text += part;
    }
    const std::int32_t result = secureWriteTxtFile(name, text);
    SecureBytes::wipe(text);
    return result;
}

std::int32_t VornStoreDisc::writeOne(const VornSaveLoad& body, std::span<std::string_view> parts,
                                    const std::string& name, OptBytes& hash) {
    try {
        // Both copies carry the same body: its digest is made once.
        if (!hash) {
            hash = createHash(parts.subspan(HEADER_PARTS), body.getHashMethod());
        }
        VornSaveLoadInfo header(body.getMemVersion(), *hash);
        header.setGlobalacu(currentGlobalAcu());
        const std::string headerText = Serializer::serialize(header);
        parts[0] = headerText;
        parts[1] = "#";
        const std::int32_t result = secureWriteParts(name, parts);
        parts[0] = parts[1] = std::string_view();
        return result;
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
        return -1;
    }
}

std::int32_t VornStoreDisc::saveVorn(const VornSaveLoad& body, const std::string& mainName,
                                     const std::string& secondaryName) {
    std::string bodyText;
    try {
        bodyText = Serializer::serialize(body);
    } catch (const std::exception& error) {
        Log::e(TAG, error.what(), error);
        return -1;
    }
    OptBytes digest;
    std::string_view parts[HEADER_PARTS + 1] = {{}, {}, bodyText};
    const std::int32_t result = saveVornParts(body, parts, mainName, secondaryName, digest);
    SecureBytes::wipe(bodyText);
    return result;
}

std::int32_t VornStoreDisc::saveVornParts(const VornSaveLoad& body, std::span<std::string_view> parts,
                                          const std::string& mainName, const std::string& secondaryName,
                                          OptBytes& digest) {
    // The body's text is the same for both copies; each gets a header of its own.
    const std::int32_t result = writeOne(body, parts, mainName, digest);
    if (result == 1) {
        writeOne(body, parts, secondaryName, digest);
    }
    return result;
}

std::shared_ptr<VornSaveLoad> VornStoreDisc::loadVorn(const std::string& name) {
    std::string text;
    auto body = loadVorn(name, text);
    SecureBytes::wipe(text);
    return body;
}

std::shared_ptr<VornSaveLoad> VornStoreDisc::loadVorn(const std::string& name, std::string& fileText) {
    std::lock_guard lock(monitor_);
    SecureBytes::wipe(fileText);
    if (!ExistsFile(name)) {
        return nullptr;
    }
    try {
        auto read = readTxtFile(name);
        if (!read) {
            throw IOException("cannot read " + name);
        }
        fileText = std::move(*read);
        const std::string* text = &fileText;
        const std::size_t split = text->find('#');
        if (split == std::string::npos) {
            throw IOException("no header in " + name);
        }
        const std::string_view headerText = std::string_view(*text).substr(0, split);
        const std::string_view bodyText = std::string_view(*text).substr(split + 1);
        const auto header = Serializer::deserialize<VornSaveLoadInfo>(headerText);
        auto body = std::make_shared<VornSaveLoad>(Serializer::deserialize<VornSaveLoad>(bodyText));
        const Bytes computed = createHash(bodyText, body->getHashMethod());
        body->setHashValid(VornCoreMath::isHashEqual(computed, header.getHash()));
        // Stored pool state is only ever extra input, and only from a file
        // that proved itself whole.
        if (body->isHashValid() && header.getGlobalacu()) {
            EntropySeed::addBytes(header.getGlobalacu());
        }
        return body;
    } catch (const std::exception& error) {
        ExceptionListener::catchGeneralException(error);
        return nullptr;
    }
}

OptBytes VornStoreDisc::readFileStart(const std::string& name, std::size_t limit) {
    OptBytes bytes = readFile(name);
    if (bytes && bytes->size() > limit) {
        bytes->resize(limit);
    }
    return bytes;
}

std::optional<Bytes> VornStoreDisc::readVornDigest(const std::string& name) {
    try {
        if (!ExistsFile(name)) {
            return std::nullopt;
        }
        const OptBytes start = readFileStart(name, HEADER_LIMIT);
        if (!start) {
            return std::nullopt;
        }
        return digestOfText(std::string_view(reinterpret_cast<const char*>(start->data()), start->size()));
    } catch (const std::exception& error) {
        Log::d(TAG, std::string("no digest in the header of ") + name + ": " + error.what());
        return std::nullopt;
    }
}

std::optional<Bytes> VornStoreDisc::digestOfText(std::string_view fileText) {
    try {
        const std::size_t split = fileText.substr(0, HEADER_LIMIT).find('#');
        if (split == std::string_view::npos) {
            return std::nullopt;
        }
        return Serializer::deserialize<VornSaveLoadInfo>(fileText.substr(0, split)).getHash();
    } catch (const std::exception& error) {
        Log::d(TAG, std::string("no digest in the header: ") + error.what());
        return std::nullopt;
    }
}

bool VornStoreDisc::ExistsAnyFile(const std::string& first, const std::string& second) {
    std::lock_guard lock(monitor_);
    return ExistsFile(first) || ExistsFile(second);
}

bool VornStoreDisc::ExistsBothFiles(const std::string& first, const std::string& second) {
    std::lock_guard lock(monitor_);
    return ExistsFile(first) && ExistsFile(second);
}

}  // namespace vorn
