// Parses arbitrary text as KSON; whatever parses must write, parse again to the
// same tree, and write again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/records/KSONStringMapable.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"
#include "../tests/foundation/SameTree.h"

namespace {

std::string write(const vorn::MappedObject& tree) {
    vorn::KSONStringMapable out;
    out.unmap(tree);
    return *out.getString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<vorn::MappedObject> first;
    try {
        first = vorn::Serializer::parse(text);
    } catch (const vorn::RuntimeException&) {
        return 0;  // rejected input is fine
    }
    try {
        const std::string written = write(*first);
        const auto second = vorn::Serializer::parse(written);
        if (!vorn::testing::sameTree(*first, *second) || write(*second) != written) {
            std::abort();
        }
    } catch (const vorn::RuntimeException&) {
        std::abort();  // what was read must write and read back
    }
    return 0;
}
