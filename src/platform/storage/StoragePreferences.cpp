#include "platform/storage/StoragePreferences.h"

#include <exception>

namespace vorn {

namespace {

std::string encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '=' || c == '\n' || c == '\r' || c == 0) {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0x0F]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A "%" that starts no escape stands for itself.
std::string decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

StoragePreferences::StoragePreferences(std::shared_ptr<Storage> storage) : storage_(std::move(storage)) { load(); }

void StoragePreferences::load() {
    try {
        if (!storage_->exists(ENTRY)) {
            return;
        }
        const Bytes stored = storage_->read(ENTRY);
        const std::string_view text(reinterpret_cast<const char*>(stored.data()), stored.size());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            const std::string_view line = text.substr(start, end - start);
            if (const auto eq = line.find('='); eq != std::string_view::npos) {
                MemoryPreferences::set(decode(line.substr(0, eq)), decode(line.substr(eq + 1)));
            }
            start = end + 1;
        }
    } catch (const std::exception&) {
        for (const auto& entry : snapshot()) {
            MemoryPreferences::set(entry.first, std::nullopt);
        }
    }
}

void StoragePreferences::save() {
    std::string text;
    for (const auto& [key, value] : snapshot()) {
        text += encode(key) + "=" + encode(value) + "\n";
    }
    try {
        storage_->write(ENTRY, Bytes(text.begin(), text.end()));
    } catch (const std::exception&) {
        // The value stays in memory; the next change writes it again.
    }
}

void StoragePreferences::set(std::string_view key, const std::optional<std::string>& value) {
    std::lock_guard lock(writeMutex_);
    MemoryPreferences::set(key, value);
    save();
}

}  // namespace vorn
