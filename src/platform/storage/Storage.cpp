#include "platform/storage/Storage.h"

#include "platform/storage/MemoryStorage.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

Installed<Storage> Storage::ref;

std::shared_ptr<Storage> Storage::get() {
    if (auto installed = ref.get()) {
        return installed;
    }
    static const std::shared_ptr<Storage> memory = std::make_shared<MemoryStorage>();
    return memory;
}

void Storage::checkName(std::string_view name) {
    if (name.empty()) {
        throw IllegalArgumentException(std::string("empty storage name"));
    }
}

}  // namespace vorn
