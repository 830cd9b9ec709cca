#include "foundation/text/MessageFormat.h"

#include "foundation/records/MappingUtils.h"

namespace vorn {

std::string MessageFormat::Arg::text() const {
    if (const auto* s = std::get_if<std::string>(&value_)) {
        return *s;
    }
    if (const auto* n = std::get_if<std::int64_t>(&value_)) {
        return std::to_string(*n);
    }
    if (const auto* chars = std::get_if<CharArray>(&value_)) {
        return MappingUtils::toUtf8(*chars);
    }
    return "null";
}

std::string MessageFormat::format(std::string_view pattern, const std::vector<Arg>& args) {
    std::string out;
    out.reserve(pattern.size());
    bool inPlaceholder = false;
    std::optional<std::size_t> index;
    for (const char c : pattern) {
        if (c == '{') {
            inPlaceholder = true;
            continue;
        }
        if (inPlaceholder && isNumber(c)) {
            const std::size_t digit = static_cast<std::size_t>(c - '0');
            const std::size_t soFar = index.value_or(0);
            // An index beyond every argument list stays beyond it; no wrap.
            index = soFar > (SIZE_MAX - digit) / 10 ? SIZE_MAX : soFar * 10 + digit;
            continue;
        }
        if (inPlaceholder && c == '}') {
            if (index && *index < args.size()) {
                out += createString(args[*index]);
            }
        } else {
            out.push_back(c);
        }
        inPlaceholder = false;
        index.reset();
    }
    return out;
}

}  // namespace vorn
