#pragma once

#include "platform/ModalDialog.h"

namespace vorn {

// The message dialog as a modal GTK window over the program's active
// window, with a nested loop of the main context until the user answers;
// closing the window answers cancel. Any thread: off the GTK thread the
// caller waits for the answer.
class GtkModalDialog : public ModalDialog {
public:
    bool show(std::string_view title, std::string_view body, std::string_view okLabel,
              std::optional<std::string_view> cancelLabel) override;
};

}  // namespace vorn
