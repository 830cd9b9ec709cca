#include "gui/navigation/DirectiveUrl.h"

#include "foundation/text/StringUtils.h"
#include "foundation/text/URLDecoder.h"
#include "gui/navigation/WebAddress.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {
namespace {

// The part after the directive host and its optional "/" (starting at "?"
// or "#", or empty), or none when the address is not on the directive host.
std::optional<std::string_view> afterHost(std::string_view url) {
    const auto address = WebAddress::split(url);
    if (!address || !AsciiCase::equalsIgnoreCase(address->authority, DirectiveUrl::HOST)) {
        return std::nullopt;
    }
    return address->atHostOnly();
}

}  // namespace

bool DirectiveUrl::isDirective(std::string_view url) {
    const auto address = WebAddress::split(url);
    return address && AsciiCase::equalsIgnoreCase(address->authority, HOST);
}

bool DirectiveUrl::isControlPage(std::string_view url) {
    // Only one extra character is dropped, so a second "/" makes the comparison fail.
    if (url.size() == PAGE.size() + 1 && url.back() == '/') {
        url.remove_suffix(1);
    }
    return AsciiCase::equalsIgnoreCase(url, PAGE);
}

std::optional<DirectiveUrl> DirectiveUrl::parse(std::string_view url) {
    const auto rest = afterHost(url);
    if (!rest || rest->empty() || rest->front() != '?') {
        return std::nullopt;
    }
    std::string_view query = rest->substr(1);
    // Without a "#", find gives npos and the whole query stays; "a=1#b=2" leaves "a=1".
    query = query.substr(0, query.find('#'));
    DirectiveUrl directive;
    for (const std::string& pair : StringUtils::split(query, "&")) {
        const std::size_t equals = pair.find('=');
        std::string name = pair.substr(0, equals);
        // A parameter without "=" keeps this empty value. One whose value fails to decode is still
        // recorded, so has answers true where get returns none.
        std::optional<std::string> value = std::string();
        if (equals != std::string::npos) {
            try {
                value = URLDecoder::decode(std::string_view(pair).substr(equals + 1));
            } catch (const Exception&) {
                value.reset();
            }
        }
        directive.params_.emplace_back(std::move(name), std::move(value));
    }
    return directive;
}

bool DirectiveUrl::has(std::string_view name) const {
    for (const auto& param : params_) {
        if (param.first == name) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> DirectiveUrl::get(std::string_view name) const {
    // Searching from the back lets the last duplicate win: "a=1&a=2" gives "2". An undecodable
    // last value gives none, not the earlier one.
    for (auto it = params_.rbegin(); it != params_.rend(); ++it) {
        if (it->first == name) {
            return it->second;
        }
    }
    return std::nullopt;
}

}  // namespace vorn
