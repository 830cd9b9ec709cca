#pragma once

#include <optional>
#include <string>

#include "env/VornStoreDisc.h"
#include "foundation/records/Mapable.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/errors/IOException.h"

namespace vorn {

// Any other record kept as a named KSON file through the disc.
class VornStoreUtils {
public:
    VornStoreUtils() = delete;

    // True exactly when the verified write succeeded; any failure is false.
    static bool store(const std::string& name, const Mapable& record, VornStoreDisc& disc);
    // None when the file does not exist; read and parse errors reach the caller.
    template <class T>
    static std::optional<T> load(const std::string& name, VornStoreDisc& disc) {
        if (!disc.ExistsFile(name)) {
            return std::nullopt;
        }
        const auto text = disc.readTxtFile(name);
        if (!text) {
            throw IOException("cannot read " + name);
        }
        return Serializer::deserialize<T>(*text);
    }
    static bool exists(const std::string& name, VornStoreDisc& disc) { return disc.ExistsFile(name); }
    static bool remove(const std::string& name, VornStoreDisc& disc) { return disc.deleteFile(name); }
};

}  // namespace vorn
