#pragma once

#include <atomic>
#include <optional>
#include <string_view>

#include "vocabulary/base/Installed.h"

namespace vorn {

// The platform's modal message dialog: a title, a body, an OK button and an
// optional cancel button. `show` returns when the user has closed it: true
// for OK. The installed dialog service sits in `ref`.
class ModalDialog {
public:
    virtual ~ModalDialog() = default;
    virtual bool show(std::string_view title, std::string_view body, std::string_view okLabel,
                      std::optional<std::string_view> cancelLabel) = 0;
    // The application ends: an open dialog answers cancel, and so does every
    // later one at once, so nobody waits for a user who is gone. Any thread.
    void closeForGood() {
        closed_.store(true);
        closeOpen();
    }
    bool isClosedForGood() const { return closed_.load(); }

    static Installed<ModalDialog> ref;

protected:
    // Ends the open dialogs (cancel); later ones see isClosedForGood.
    virtual void closeOpen() {}

private:
    std::atomic<bool> closed_{false};
};

}  // namespace vorn
