#include "native/KeychainStore.h"

namespace vorn {
namespace {

class NoKeychain : public KeychainStore {
public:
    std::int32_t add(const Item&, std::span<const std::uint8_t>) override { return NOT_AVAILABLE; }
    std::int32_t update(const Item&, std::span<const std::uint8_t>) override { return NOT_AVAILABLE; }
    std::int32_t find(const Item&, OptBytes&) override { return NOT_AVAILABLE; }
    std::int32_t remove(const Item&) override { return NOT_AVAILABLE; }
    std::int32_t list(std::vector<Item>&) override { return NOT_AVAILABLE; }
    std::int32_t removeAll() override { return NOT_AVAILABLE; }
};

}  // namespace

Installed<KeychainStore> KeychainStore::ref;

std::shared_ptr<KeychainStore> KeychainStore::get() {
    // Asked anew on each call, so the fallback is never remembered as the installed store.
    if (auto installed = ref.get()) {
        return installed;
    }
    // Built once, on first need, and shared by later callers.
    static const std::shared_ptr<KeychainStore> none = std::make_shared<NoKeychain>();
    return none;
}

}  // namespace vorn
