#include "foundation/util/LaunchArguments.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "foundation/bytes/SecureBytes.h"
#include "platform/run/ProgramEntry.h"

namespace vorn {

LaunchArguments::LaunchArguments(int argc, char** argv) {
    if (argc > 0 && argv[0] != nullptr) {
        program_ = argv[0];
    }
    for (int i = 1; i < argc; ++i) {
        args_.emplace_back(argv[i]);
    }
    // Only once copied: the copies carry the texts on.
    for (int i = 1; i < argc; ++i) {
        if (ProgramEntry::holdsLaunchText(argv[i])) {
            SecureBytes::wipe(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(argv[i]), std::strlen(argv[i])));
        }
    }
    pointers_.push_back(program_.data());
    for (std::string& arg : args_) {
        pointers_.push_back(arg.data());
    }
    pointers_.push_back(nullptr);
}

LaunchArguments::~LaunchArguments() {
    for (std::string& arg : args_) {
        SecureBytes::wipe(arg);
    }
}

}  // namespace vorn
