#pragma once

#include <functional>
#include <memory>

#include "platform/display/ModalDialog.h"

typedef struct _GtkWindow GtkWindow;

namespace vorn {

// The message dialog as a modal GTK window, transient for the program's
// main window (the active one when none is named), with a nested loop of
// the main context until the user answers; closing the window answers
// cancel. Any thread: off the GTK thread the caller waits for the answer.
class GtkModalDialog : public ModalDialog {
public:
    // `parent` names the main window, on the GTK thread; none before it exists.
    explicit GtkModalDialog(std::function<GtkWindow*()> parent = {});

    bool show(std::string_view title, std::string_view body, std::string_view okLabel,
              std::optional<std::string_view> cancelLabel) override;

    struct State;

protected:
    void closeOpen() override;

private:
    std::function<GtkWindow*()> parent_;
    std::shared_ptr<State> state_;  // on the GTK thread only
};

}  // namespace vorn
