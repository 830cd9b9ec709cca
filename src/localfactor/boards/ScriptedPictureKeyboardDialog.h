#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "env/PictureKeyboardDialog.h"

namespace vorn {

// Headless: the picture-keyboard screen played from a script, one script
// per entry in the order the entries come. Each step is what a user does on
// the screen; the entry's rules apply. An entry without a script, or one
// whose script ends before continue, is cancelled. It notes every entry asked for.
class ScriptedPictureKeyboardDialog : public PictureKeyboardDialog {
public:
    struct Step {
        enum class Kind { PRESS_PICTURE, PRESS_POSITION, RESET, SWITCH, CONTINUE, CANCEL };
        Kind kind;
        std::int32_t value = 0;
    };
    using Script = std::vector<Step>;

    struct Shown {
        std::optional<std::string> title;
        std::optional<std::string> text;
        std::optional<std::string> factorName;
        std::int32_t mode;
        std::int32_t buttons;  // pictures drawn
    };

    static Step pressPicture(std::int32_t pictureIndex) { return {Step::Kind::PRESS_PICTURE, pictureIndex}; }
    static Step pressPosition(std::int32_t position) { return {Step::Kind::PRESS_POSITION, position}; }
    static Step reset() { return {Step::Kind::RESET, 0}; }
    static Step switchBoard() { return {Step::Kind::SWITCH, 0}; }
    static Step finish() { return {Step::Kind::CONTINUE, 0}; }
    static Step cancel() { return {Step::Kind::CANCEL, 0}; }

    void add(Script script);
    std::vector<Shown> getShown() const;

    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const std::optional<std::string>& title,
                                  const std::optional<std::string>& text,
                                  const std::optional<std::string>& factorName, std::int32_t mode) override;

private:
    mutable std::mutex mutex_;
    std::deque<Script> scripts_;
    std::vector<Shown> shown_;
};

}  // namespace vorn
