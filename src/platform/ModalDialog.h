#pragma once

#include <optional>
#include <string_view>

#include "vocabulary/Installed.h"

namespace vorn {

// The platform's modal message dialog: a title, a body, an OK button and an
// optional cancel button. `show` returns when the user has closed it: true
// for OK. The installed dialog service sits in `ref`.
class ModalDialog {
public:
    virtual ~ModalDialog() = default;
    virtual bool show(std::string_view title, std::string_view body, std::string_view okLabel,
                      std::optional<std::string_view> cancelLabel) = 0;

    static Installed<ModalDialog> ref;
};

}  // namespace vorn
