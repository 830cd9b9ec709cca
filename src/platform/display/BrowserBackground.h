#pragma once

#include <mutex>
#include <optional>

namespace vorn {

// The background of the web views made next, for the process. A request
// for black holds for exactly one web view (the control view made right
// after it) and is not repeated by a second request before that view;
// later views are clear.
class BrowserBackground {
public:
    enum class Colour { CLEAR, BLACK };

    BrowserBackground() = delete;

    // Transparent: clear from now on; otherwise black for the next view.
    // Ignored while a black view is still to come.
    static void set(bool transparent);
    // Asked by each web view as it is made; none before any request.
    static std::optional<Colour> next();
    static void reset();  // tests

private:
    static std::mutex mutex_;
    static std::optional<Colour> colour_;
    static bool oneShot_;
};

}  // namespace vorn
