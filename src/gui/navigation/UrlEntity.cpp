/*
 * Takes a URL apart into a prefix and ordered parameters and writes them out again. parse adds
 * parameters through put, which keeps the parsed names unique. stringValue builds from prefix_ and
 * params_ alone, so removing a parameter changes its result while getUrl still gives the text as
 * parsed.
 */
#include "gui/navigation/UrlEntity.h"

#include <algorithm>

#include "foundation/text/StringUtils.h"
#include "foundation/text/URLDecoder.h"
#include "foundation/text/URLEncoder.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

UrlEntity UrlEntity::parse(std::optional<std::string_view> text) {
    UrlEntity entity;
    if (!text) {
        return entity;
    }
    entity.url_ = std::string(*text);
    const std::vector<std::string> pieces = StringUtils::split(*text, "?");
    // "a?b?c" gives three pieces, so prefix and parameters stay empty and stringValue returns an
    // empty string, though getUrl has the text.
    if (pieces.size() != 2) {
        return entity;
    }
    entity.prefix_ = pieces[0];
    try {
        for (const std::string& pair : StringUtils::split(pieces[1], "&")) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos) {
                entity.put(pair, std::string());
                continue;
            }
            std::string value = URLDecoder::decode(std::string_view(pair).substr(equals + 1));
            // A "+" and a "%20" both decode to a blank, so "x+y" and "x%20y" are both stored as
            // "x+y".
            std::replace(value.begin(), value.end(), ' ', '+');
            // The name is stored as written, without decoding, and stringValue writes it back
            // without encoding.
            entity.put(pair.substr(0, equals), std::move(value));
        }
    } catch (const Exception&) {
        // The piece that failed and every later one are dropped.
    }
    return entity;
}

// A repeated name keeps its first place and takes the last value: "a=1&b=2&a=3" gives a=3, then
// b=2.
void UrlEntity::put(std::string name, std::string value) {
    for (auto& param : params_) {
        if (param.first == name) {
            param.second = std::move(value);
            return;
        }
    }
    params_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string> UrlEntity::getParam(std::string_view name) const {
    for (const auto& param : params_) {
        if (param.first == name) {
            return param.second;
        }
    }
    return std::nullopt;
}

bool UrlEntity::containsParam(std::string_view name) const { return getParam(name).has_value(); }

void UrlEntity::removeParam(std::string_view name) {
    std::erase_if(params_, [name](const auto& param) { return param.first == name; });
}

std::string UrlEntity::stringValue() const {
    std::string query;
    for (const auto& [name, value] : params_) {
        // The query is empty only before the first parameter, so that one gets the "?". A
        // parameter parsed without "=" comes back as "name=".
        query += query.empty() ? "?" : "&";
        query += name;
        query += "=";
        query += URLEncoder::encode(value);
    }
    return prefix_ + query;
}

}  // namespace vorn
