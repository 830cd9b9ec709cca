#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace vorn {

// The launch URL handed over by the system, at a cold launch or while the
// application runs, until the main form takes it. Only launch URLs are kept
// (they hold "kelmar://callback"); a later one replaces an earlier. Taking
// clears it, so one URL starts one authentication. The listener (the main
// form while it is shown) hears of every kept URL, on the dispatch thread
// after the hand-over. Thread-safe.
class LaunchUrlKeeper {
public:
    using Listener = std::function<void()>;

    // Whether the URL was kept.
    bool keep(const std::string& url);
    std::optional<std::string> take();
    // The kept URL, left kept.
    std::optional<std::string> peek() const;
    bool holdsUrl() const;
    void clear();
    // None removes it.
    void setListener(Listener listener);

private:
    mutable std::mutex mutex_;
    std::optional<std::string> url_;
    Listener listener_;
};

}  // namespace vorn
