#pragma once

#include <optional>
#include <string_view>

#include "vocabulary/base/EnumBase.h"

namespace vorn {

// The screens of the control view and the commands its pages send back. The
// name is the text form everywhere: after "command=" in control links and, in
// lower case after "vorn-", as the page body's id. Names only; no constant for
// an unknown text.
#define VORN_COMMAND_ROWS(X)       \
    X(SETTINGS)                    \
    X(TABS_MOBILE)                 \
    X(SET_NAME)                    \
    X(AUTH)                        \
    X(WORKING)                     \
    X(MAIN)                        \
    X(FINISH)                      \
    X(DELETE_SERVICE)              \
    X(DELETE_PROVIDER)             \
    X(SCAN)                        \
    X(STOP_SCAN)                   \
    X(BROWSER)                     \
    X(MYVORN)                      \
    X(BACKUP)                      \
    X(SET_LANGUAGE)                \
    X(RECOVER_VORN)                \
    X(CHANGE_PF)                   \
    X(RECOVER_PF)                  \
    X(VALUE)                       \
    X(ADD_CF)                      \
    X(REMOVE_CF)                   \
    X(CONFIRMATION)                \
    X(ACTIVATE_BROWSER_TAB)        \
    X(CLOSE_BROWSER_TAB)           \
    X(CLOSE_BROWSER)               \
    X(BROWSER_BOOKMARK)            \
    X(CHANGE_PROVIDER_LEVEL)       \
    X(CHANGE_SERVICE_VISIBILITY)   \
    X(CHANGE_SERVICE_VALUES)       \
    X(DELETE_SERVICE_VALUES)       \
    X(UBC_SHOW_DIALOG)             \
    X(UBC_INIT_CAPTURE)            \
    X(POSITION)                    \
    X(CF_BIOMETRIC)                \
    X(CF_BLUETOOTH)                \
    X(CF_NFC)                      \
    X(SHOW_BROWSER)                \
    X(BROWSER_BACK)                \
    X(BROWSER_FORWARD)             \
    X(BROWSER_RELOAD)              \
    X(ADD_BROWSER_TAB)             \
    X(WELCOME)                     \
    X(WORKSPACE)                   \
    X(REMOVE_STAR)                 \
    X(SOUND_SWITCH)                \
    X(ENTER_CODE)

enum class VornCommandId : std::uint8_t { VORN_COMMAND_ROWS(VORN_ENUM_ID) };

class VornCommand : public EnumBase<VornCommand, VornCommandId, EnumNameRow> {
public:
    using enum VornCommandId;
    using EnumBase::EnumBase;

    static std::span<const EnumNameRow> table();

    // The first constant whose name equals the text with only A-Z folded;
    // none for no text or no match.
    static std::optional<VornCommand> create(std::optional<std::string_view> text);
};

}  // namespace vorn
