/*
 * Keeps a desktop installation's identifier: read from storage, made and written when missing or
 * malformed, and from then on answered from memory. One mutex spans the whole lookup, so threads
 * asking at the same time cannot each make their own.
 */
#include "platform/devices/LocalDeviceManager.h"

#include <sys/random.h>

#include <array>
#include <exception>

namespace vorn {

namespace {

bool newId(std::string& out) {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
        if (n <= 0) {
            return false;
        }
        // getrandom may return fewer bytes than asked for; the loop then fetches the rest.
        done += static_cast<std::size_t>(n);
    }
    static constexpr char HEX[] = "0123456789abcdef";
    out.clear();
    for (const std::uint8_t b : bytes) {
        // High digit first: 0xA7 becomes "a7", and 16 bytes give the 32 digits `isValidId` asks
        // for.
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0x0F]);
    }
    return true;
}

}  // namespace

LocalDeviceManager::LocalDeviceManager(std::shared_ptr<Storage> storage, Texts texts)
    : storage_(std::move(storage)), texts_(std::move(texts)) {}

bool LocalDeviceManager::isValidId(std::string_view id) {
    if (id.size() != 32) {
        return false;
    }
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

std::string LocalDeviceManager::getUUID() {
    std::lock_guard lock(mutex_);
    if (!id_.empty()) {
        return id_;
    }
    try {
        if (storage_->exists(DEVICE_ID_ENTRY)) {
            const Bytes stored = storage_->read(DEVICE_ID_ENTRY);
            const std::string text(stored.begin(), stored.end());
            if (isValidId(text)) {
                id_ = text;
                return id_;
            }
        }
        std::string made;
        if (!newId(made)) {
            return {};
        }
        storage_->write(DEVICE_ID_ENTRY, Bytes(made.begin(), made.end()));
        // Set only after the write has returned: if it throws, the caller gets the empty text, no
        // unsaved id is handed out and the next call tries again.
        id_ = made;
        return id_;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace vorn
