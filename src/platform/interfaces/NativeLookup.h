#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interfaces/NativeInterface.h"

namespace vorn {

// The registry of native interfaces: one factory per interface name,
// registered at start-up. A lookup makes a new object with the factory;
// none when the name is not registered (or of another type). Thread-safe.
class NativeLookup {
public:
    using Factory = std::function<std::shared_ptr<NativeInterface>()>;

    NativeLookup() = delete;

    // A second registration of a name replaces the first.
    static void registerInterface(std::string name, Factory factory);
    static std::shared_ptr<NativeInterface> create(std::string_view name);
    template <class T>
    static std::shared_ptr<T> create(std::string_view name) {
        return std::dynamic_pointer_cast<T>(create(name));
    }
    // In the order of their first registration.
    static std::vector<std::string> registeredNames();
    static void clear();
};

}  // namespace vorn
