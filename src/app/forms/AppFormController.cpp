/*
 * Adapts a form's title, commands and central area to the orientation and device, and ends the
 * form once. isPortraitOrTablet decides the titles: a phone in landscape gets neither a title nor
 * commands. showsTitle adds the need for a visible title, and both command methods go through it.
 * The methods that fetch the form themselves cope with its absence: most return early, and formKey
 * uses a placeholder.
 */
#include "app/forms/AppFormController.h"

#include "app/forms/StateMachineCustom.h"
#include "app/forms/UIUtils.h"
#include "platform/display/Display.h"

namespace vorn {

void AppFormController::beforeShow() {}
void AppFormController::afterShow() {}

// Without a display the answer is false, so the title code takes its landscape branch.
bool AppFormController::isPortraitOrTablet() const {
    auto display = Display::ref.get();
    return display && (display->isPortrait() || display->isTablet());
}

void AppFormController::setTitlePortraitOnly(const std::string& title) {
    std::shared_ptr<Form> form = getForm();
    if (!form) {
        return;
    }
    if (isPortraitOrTablet()) {
        form->setTitle(title);
    } else {
        form->setTitle("");
        // Commands dropped here are not put back by a later call in portrait, which sets the title
        // alone; the caller adds them again.
        form->removeAllCommands();
    }
}

void AppFormController::initTitleFromCvr(bool portraitOnly) {
    std::shared_ptr<Form> form = getForm();
    if (!form) {
        return;
    }
    // The title is looked up under a key built from the form's name. A missing title, or a value
    // that is not a string, leaves the form's title and commands untouched.
    std::optional<std::string> title = getConversationProperty<std::string>(TITLE_KEY(form->getName().value_or("")));
    if (!title) {
        return;
    }
    if (portraitOnly) {
        setTitlePortraitOnly(*title);
    } else {
        form->setTitle(*title);
    }
}

void AppFormController::resetCenterArea() {
    std::shared_ptr<Form> form = getForm();
    if (!form || !machine()) {
        return;
    }
    std::shared_ptr<Component> outer = machine()->findCentralOuterContainer(form);
    std::shared_ptr<Component> centre = outer ? machine()->findCentralContainer(outer) : nullptr;
    if (centre) {
        // The float 0.9 widened to double is about 0.89999998, slightly less than the double 0.9.
        UIUtils::resize(*centre, true, static_cast<double>(0.9f), static_cast<double>(0.9f));
    }
    if (outer) {
        auto display = Display::ref.get();
        UIUtils::setTopMargin(*outer, 1, display && display->isPortrait() ? 10 : 0);
    }
}

bool AppFormController::showsTitle(const Form& form) const {
    const std::string& title = form.getTitle();
    // A title made of white space alone counts as none, so "  " keeps the commands off just as ""
    // does.
    return isPortraitOrTablet() && title.find_first_not_of(" \t\n\r\f\v") != std::string::npos;
}

void AppFormController::addCommands(Form& form, const std::vector<std::shared_ptr<Command>>& commands) {
    if (!showsTitle(form)) {
        return;
    }
    for (const auto& command : commands) {
        form.addCommand(command);
    }
    form.revalidate();
}

void AppFormController::removeCommands(Form& form, const std::vector<std::shared_ptr<Command>>& commands) {
    // The test is made again at removal time, not remembered from addCommands. Where
    // setTitlePortraitOnly blanked the title, it has already removed the commands itself.
    if (!showsTitle(form)) {
        return;
    }
    for (const auto& command : commands) {
        form.removeCommand(command);
    }
    form.revalidate();
}

std::string AppFormController::formKey(const std::string& key) const {
    std::shared_ptr<Form> form = getForm();
    // Form "Main" and key "x" give "Main_x"; with no form, or a form without a name, the result is
    // "null_x".
    return (form ? form->getName().value_or("null") : "null") + "_" + key;
}

void AppFormController::done() {
    std::shared_ptr<Form> form = getForm();
    if (!form || form->getClientProperty(DONE_KEY).has_value()) {
        return;
    }
    const std::shared_ptr<FormController> self = shared_from_this();  // going back replaces this controller
    // Marked before going back, so that a second call made during back() finds the mark and
    // returns.
    setDone(*form, true);
    if (machine()) {
        machine()->back();
    }
}

void AppFormController::setDone(Form& form, bool isDone) {
    struct Marker {};
    // The mark's type is local and carries no data, since done() asks just whether a value is
    // present. An empty any reads back there as not done.
    form.putClientProperty(DONE_KEY, isDone ? std::any(Marker{}) : std::any());
}

}  // namespace vorn
