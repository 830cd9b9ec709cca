#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vocabulary/base/Installed.h"

namespace vorn {

// One finished exchange of the SOAP sender, as a progress display shows it.
// Holds names only, never values: the server's URL (its secret parameters
// masked), the parts sent and the parts received.
struct ExchangeReport {
    std::string url;
    std::string operation;             // "KELMARrequest" or "KELMARbinding"
    std::vector<std::string> sent;     // element names of the parts sent
    std::vector<std::string> received; // element names of the reply's parts
    bool ok = false;
    std::optional<std::string> failure;  // why it failed; no message content
};

// Told of every exchange of every sender, on the exchanging thread.
class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;
    virtual void onExchange(const ExchangeReport& report) = 0;

    // The installed observer; none by default.
    static Installed<ExchangeObserver> ref;
};

}  // namespace vorn
