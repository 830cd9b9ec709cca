#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/log/IExceptionListener.h"

namespace vorn {

// The device build's error listener: outside a release build it shows each
// reported error in a modal dialog (title and message) and writes no log
// line. Off the event-dispatch thread the reporting thread waits until the
// dialog is closed.
class DialogExceptionListener : public IExceptionListener {
public:
    // The task that shows the dialog on the event-dispatch thread.
    class DialogTask {
    public:
        DialogTask(std::string title, const std::exception& error);
        void run() const;

    private:
        std::string title_;
        std::string text_;  // a copy of the error's message
    };

    void catchProcessException(const std::exception* error) override;
    void catchProcessException(std::string_view message, const std::exception* error) override;
    void catchGeneralException(const std::exception* error) override;
    void catchGeneralException(std::string_view message, const std::exception* error) override;

    // Never raises.
    void displayError(std::string_view title, const std::exception* error) const;

    // The message of an error, absent for one that carries none.
    static std::optional<std::string> messageOf(const std::exception& error);
};

}  // namespace vorn
