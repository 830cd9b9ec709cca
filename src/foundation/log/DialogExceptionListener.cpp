/*
 * Shows a reported exception to the user in a modal dialog, except when the release flag is set.
 * The catch methods differ only in the title and meet in displayError(), which chooses the text
 * and the thread. On the display's dispatch thread the dialog opens directly; from another thread
 * a DialogTask carries title and text across. With no display or dialog present, nothing is shown.
 */
#include "foundation/log/DialogExceptionListener.h"

#include "platform/display/Display.h"
#include "platform/display/ModalDialog.h"
#include "platform/log/ReleaseFlag.h"
#include "vocabulary/errors/Exception.h"
#include "vocabulary/errors/UnsupportedOperationException.h"

namespace vorn {
namespace {

constexpr std::string_view kStandIn = "UnsupportedOperationException";

void showDialog(std::string_view title, std::string_view text, std::string_view okLabel) {
    if (auto dialog = ModalDialog::ref.get()) {
        dialog->show(title, text, okLabel, std::nullopt);
    }
}

}  // namespace

DialogExceptionListener::DialogTask::DialogTask(std::string title, const std::exception& error)
    : title_(std::move(title)), text_(messageOf(error).value_or(std::string(kStandIn))) {}

void DialogExceptionListener::DialogTask::run() const { showDialog(title_, text_, "ok2"); }

// Absent can come only from an Exception that carries no message; other exceptions answer with
// what().
std::optional<std::string> DialogExceptionListener::messageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error)) {
        return own->getMessage();
    }
    return std::string(error.what());
}

void DialogExceptionListener::catchProcessException(const std::exception* error) {
    displayError("Process error", error);
}

void DialogExceptionListener::catchProcessException(std::string_view, const std::exception* error) {
    displayError("Process error", error);
}

void DialogExceptionListener::catchGeneralException(const std::exception* error) {
    displayError("General error", error);
}

void DialogExceptionListener::catchGeneralException(std::string_view message, const std::exception* error) {
    displayError(message, error);
}

void DialogExceptionListener::displayError(std::string_view title, const std::exception* error) const {
    try {
        if (ReleaseFlag::current()) {
            return;
        }
        const UnsupportedOperationException standIn{std::string(kStandIn)};
        const std::exception* shown = error;
        // A null error, or one without a message, gets the text UnsupportedOperationException, so
        // the dialog still has something to show.
        if (shown == nullptr || !messageOf(*shown)) {
            shown = &standIn;
        }
        auto display = Display::ref.get();
        // Already on the dispatch thread: queueing the task and waiting here would block the
        // thread that has to run it.
        if (display && display->isEdt()) {
            showDialog(title, messageOf(*shown).value_or(std::string(kStandIn)), "ok");
            return;
        }
        if (!display) {
            return;  // no dispatch thread to show a dialog on
        }
        if (const auto dialog = ModalDialog::ref.get(); dialog && dialog->isClosedForGood()) {
            return;  // the application ends: the dispatch thread may be waiting for this one
        }
        DialogTask task(std::string(title), *shown);
        // The lambda holds task by reference, so this call must not return before the task has
        // run.
        display->callSeriallyAndWait([&task] { task.run(); });
    } catch (...) {
        // reporting an error must not raise one
    }
}

}  // namespace vorn
