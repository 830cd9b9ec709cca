#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gui/pages/ButtonType.h"
#include "gui/pages/TrustedMarkup.h"
#include "gui/screens/VornCommand.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// One tappable element of a generated page and its markup. The label is text
// (escaped); an icon goes in front of it as trusted markup. The CSS class, id
// and command input are escaped too, so ordinary values keep the exact form:
//   NUMBER, KEYBOARD, REPLICA, NAVIGATION: <a class=' css '  href='http://vorndirective?button=N'[ id='..']>label</a>
//   SELECTION: the same with "selection=N"
//   COMMAND:   <a class='css'  href='http://vorndirective?command=INPUT'[ id='..']>label</a>
//   TEXT:      <span class='css '  onclick="sendText();"[ id='..']>label</span>
//   WORKSPACE: the same with "confirmWorkspace();"
// NUMBER-like, SELECTION and the spans end with three blanks after the tag.
class HtmlButton {
public:
    using Action = std::function<void()>;

    HtmlButton() = default;
    HtmlButton(std::string text, std::int32_t answer, ButtonType type, std::string css);

    const std::string& getText() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const TrustedMarkup& getIcon() const { return icon_; }
    void setIcon(TrustedMarkup icon) { icon_ = std::move(icon); }
    std::int32_t getAnswer() const { return answer_; }
    void setAnswer(std::int32_t answer) { answer_ = answer; }
    const OptBytes& getValue() const { return value_; }
    void setValue(OptBytes value) { value_ = std::move(value); }
    const std::string& getInput() const { return input_; }
    void setInput(std::string input) { input_ = std::move(input); }
    const Action& getAction() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }
    ButtonType getType() const { return type_; }
    void setType(ButtonType type) { type_ = type; }
    const std::string& getCss() const { return css_; }
    void setCss(std::string css) { css_ = std::move(css); }
    // The class list gets a blank and one more class.
    void addCss(const std::string& css) { css_ += " " + css; }
    bool isAutoRender() const { return autoRender_; }
    void setAutoRender(bool autoRender) { autoRender_ = autoRender; }
    const std::optional<std::string>& getId() const { return id_; }
    void setId(std::optional<std::string> id) { id_ = std::move(id); }
    const std::optional<VornCommand>& getCommand() const { return command_; }
    void setCommand(std::optional<VornCommand> command) { command_ = command; }

    // The page-script call a TEXT or WORKSPACE button's handler makes.
    std::optional<std::string> handlerScript() const;

    std::string html() const;
    std::string toString() const { return html(); }

private:
    std::string text_ = "OK";
    TrustedMarkup icon_;
    std::int32_t answer_ = 0;
    OptBytes value_;
    std::string input_ = "MAIN";
    Action action_;
    ButtonType type_ = ButtonType::NUMBER;
    std::string css_ = "vorn-button";
    bool autoRender_ = true;
    std::optional<std::string> id_;
    std::optional<VornCommand> command_;
};

}  // namespace vorn
