#include "platform/interfaces/NativeLookup.h"

#include <mutex>
#include <utility>

namespace vorn {
namespace {

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::pair<std::string, NativeLookup::Factory>>& registry() {
    static std::vector<std::pair<std::string, NativeLookup::Factory>> entries;
    return entries;
}

}  // namespace

void NativeLookup::registerInterface(std::string name, Factory factory) {
    std::lock_guard lock(registryMutex());
    for (auto& [known, existing] : registry()) {
        if (known == name) {
            existing = std::move(factory);
            return;
        }
    }
    registry().emplace_back(std::move(name), std::move(factory));
}

std::shared_ptr<NativeInterface> NativeLookup::create(std::string_view name) {
    Factory factory;
    {
        std::lock_guard lock(registryMutex());
        for (const auto& [known, existing] : registry()) {
            if (known == name) {
                factory = existing;
                break;
            }
        }
    }
    return factory ? factory() : nullptr;  // made outside the lock: a factory may look up others
}

std::vector<std::string> NativeLookup::registeredNames() {
    std::lock_guard lock(registryMutex());
    std::vector<std::string> names;
    for (const auto& [known, factory] : registry()) {
        names.push_back(known);
    }
    return names;
}

void NativeLookup::clear() {
    std::lock_guard lock(registryMutex());
    registry().clear();
}

}  // namespace vorn
