#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "foundation/bytes/SecretText.h"

namespace vorn {

// The launch URL handed over by the system, at a cold launch or while the
// application runs, until the main form takes it. Only launch URLs are kept
// (they hold "kelmar://callback" and are within the launch text's bound); a
// later one replaces an earlier. Taking clears it, so one URL starts one
// authentication. The text carries the request's keys: it is kept in a
// self-wiping buffer, which the one who takes it shares and wipes when its
// run has ended; one replaced or cleared here is wiped here. The listener
// (the main form while it is shown) hears of every kept URL, on the dispatch
// thread after the hand-over. Thread-safe.
class LaunchUrlKeeper {
public:
    using Listener = std::function<void()>;
    using Text = std::shared_ptr<SecretText>;

    // Whether the URL was kept.
    bool keep(std::string_view url);
    // None when nothing is kept.
    Text take();
    // The kept URL, left kept.
    std::shared_ptr<const SecretText> peek() const;
    bool holdsUrl() const;
    void clear();
    // None removes it.
    void setListener(Listener listener);

private:
    mutable std::mutex mutex_;
    Text url_;
    Listener listener_;
};

}  // namespace vorn
