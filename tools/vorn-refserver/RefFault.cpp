#include "RefFault.h"

#include <array>
#include <utility>

namespace vorn {

namespace {

template <class T, std::size_t N>
std::optional<T> named(const std::array<std::pair<std::string_view, T>, N>& names, std::string_view name) {
    for (const auto& [text, value] : names) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<RefFault::Kind> RefFault::kindNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Kind>, 9> kNames{{
        {"truncated", Kind::TRUNCATED},
        {"oversized", Kind::OVERSIZED},
        {"slow", Kind::SLOW},
        {"content-type", Kind::CONTENT_TYPE},
        {"html", Kind::HTML},
        {"redirect", Kind::REDIRECT},
        {"dropped", Kind::DROPPED},
        {"wrong-certificate", Kind::WRONG_CERTIFICATE},
        {"status", Kind::ERROR_STATUS},
    }};
    return named(kNames, name);
}

std::optional<RefFault::Target> RefFault::targetNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Target>, 4> kNames{{
        {"any", Target::ANY},
        {"binding", Target::BINDING},
        {"request", Target::REQUEST},
        {"ping", Target::PING},
    }};
    return named(kNames, name);
}

}  // namespace vorn
