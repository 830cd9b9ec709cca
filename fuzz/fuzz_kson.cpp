// Parses arbitrary text as KSON; whatever parses must write, parse again to the
// same tree, and write again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/KSONStringMapable.h"
#include "foundation/MappedObject.h"
#include "foundation/Serializer.h"

namespace {

bool sameTree(const vorn::Mapped& a, const vorn::Mapped& b) {
    if (a.isNull() || b.isNull()) {
        return a.isNull() && b.isNull();
    }
    if (a.isPrimitive() || b.isPrimitive()) {
        return a.isPrimitive() && b.isPrimitive() && a.asPrimitive().getString() == b.asPrimitive().getString();
    }
    if (a.isSequence() || b.isSequence()) {
        if (!a.isSequence() || !b.isSequence()) {
            return false;
        }
        const auto& x = a.asSequence().getSequence();
        const auto& y = b.asSequence().getSequence();
        if (x.size() != y.size()) {
            return false;
        }
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (!sameTree(*x[i], *y[i])) {
                return false;
            }
        }
        return true;
    }
    const auto& x = a.asObject().getMap();
    const auto& y = b.asObject().getMap();
    if (x.size() != y.size()) {
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].first != y[i].first || !sameTree(*x[i].second, *y[i].second)) {
            return false;
        }
    }
    return true;
}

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
        if (!sameTree(*first, *second) || write(*second) != written) {
            std::abort();
        }
    } catch (const vorn::RuntimeException&) {
        std::abort();  // what was read must write and read back
    }
    return 0;
}
