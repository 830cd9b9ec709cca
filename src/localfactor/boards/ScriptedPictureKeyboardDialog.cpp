#include "localfactor/boards/ScriptedPictureKeyboardDialog.h"

#include "localfactor/boards/PictureKeyboardEntry.h"
#include "vocabulary/errors/IllegalArgumentException.h"

namespace vorn {

void ScriptedPictureKeyboardDialog::add(Script script) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
}

std::vector<ScriptedPictureKeyboardDialog::Shown> ScriptedPictureKeyboardDialog::getShown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

OptBytes ScriptedPictureKeyboardDialog::getPictureBoardStory(PictureBoardModelPort& board,
                                                             const std::optional<std::string>& title,
                                                             const std::optional<std::string>& text,
                                                             const std::optional<std::string>& factorName,
                                                             std::int32_t mode) {
    PictureKeyboardEntry entry = PictureKeyboardEntry::of(board, mode == 1);
    auto buttons = entry.getButtons();
    Script script;
    {
        std::lock_guard lock(mutex_);
        std::int32_t drawn = 0;
        for (const auto& button : buttons) {
            drawn += button ? 1 : 0;
        }
        shown_.push_back(Shown{title, text, factorName, mode, drawn});
        if (!scripts_.empty()) {
            script = std::move(scripts_.front());
            scripts_.pop_front();
        }
    }
    for (const Step& step : script) {
        switch (step.kind) {
            case Step::Kind::PRESS_PICTURE: entry.press(step.value); break;
            case Step::Kind::PRESS_POSITION: {
                if (step.value < 0 || static_cast<std::size_t>(step.value) >= buttons.size() ||
                    !buttons[static_cast<std::size_t>(step.value)]) {
                    throw IllegalArgumentException("no button at " + std::to_string(step.value));
                }
                entry.press(buttons[static_cast<std::size_t>(step.value)]->pictureIndex);
                break;
            }
            case Step::Kind::RESET: entry.reset(); break;
            case Step::Kind::SWITCH:
                entry.switchBoard();
                buttons = entry.getButtons();
                break;
            case Step::Kind::CONTINUE: {
                auto secret = entry.finish();
                if (!secret) {
                    break;  // continue is hidden: the user cannot press it
                }
                return Bytes(secret->view().begin(), secret->view().end());
            }
            case Step::Kind::CANCEL: entry.cancel(); return std::nullopt;
        }
    }
    entry.cancel();
    return std::nullopt;
}

}  // namespace vorn
