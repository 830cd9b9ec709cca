#pragma once

#include <string>
#include <string_view>

#include "foundation/records/KSONStringMapable.h"
#include "foundation/records/Mapable.h"
#include "foundation/records/MappedObject.h"

namespace vorn {

// Record <-> KSON text. Errors of the tree, the writer and the parser reach the
// caller unchanged; nothing partial is returned.
class Serializer {
public:
    Serializer() = delete;

    static std::string serialize(const Mapable& record);

    // A new record of type T (default-constructible Mapable) read from the text.
    template <class T>
    static T deserialize(std::string_view text) {
        return Mapped::unmapFrom<T>(*parse(text));
    }
    // The text's tree.
    static std::shared_ptr<MappedObject> parse(std::string_view text);
};

}  // namespace vorn
