#pragma once

#include <string>
#include <string_view>

#include "foundation/log/LogText.h"

namespace vorn {

// Makes a URL fit for a log line: the values of its secret parameters become
// "***". Secret are textresult, pin, authId (and its short form id in launch
// URLs) and every name that holds "key", "secret" or "password" (authKey,
// bindingKey, LocalLinkSecret, ...), names compared ignoring ASCII case.
// Parameters are found after "?", "&", "#" and at the start, also in a URL
// nested in a value, raw or percent-encoded once ("%3F", "%26", "%23" and
// "%3D"). A raw value runs to the next raw "&" or "#", so an encoded "&"
// inside a secret stays masked. Every log line that prints a URL uses it.
class LogRedact {
public:
    LogRedact() = delete;

    static constexpr std::string_view MASK = "***";

    // An absent URL stays "null", as the log writes it.
    static std::string url(LogText url);

    static bool isSecretName(std::string_view name);
};

}  // namespace vorn
