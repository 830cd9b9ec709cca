#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/forms/FormController.h"
#include "platform/display/Command.h"

namespace vorn {

// The base of the application's form controllers: titles that depend on
// the orientation, the sizing of the form's central area, commands added and
// removed as a group, per-form keys and a one-shot "done" step.
class AppFormController : public FormController {
public:
    static constexpr const char* DONE_KEY = "CN1FormController_doneKey";
    static std::string TITLE_KEY(const std::string& formName) { return "CN1FormController_titleKey_" + formName; }

    void beforeShow() override;
    void afterShow() override;

    // In portrait (or on a tablet) the title; otherwise no title and no commands.
    virtual void setTitlePortraitOnly(const std::string& title);
    virtual void initTitleFromCvr(bool portraitOnly);
    // A square of 0.9 of the display for the central container, and the
    // outer container's top margin.
    virtual void resetCenterArea();
    virtual void addCommands(Form& form, const std::vector<std::shared_ptr<Command>>& commands);
    virtual void removeCommands(Form& form, const std::vector<std::shared_ptr<Command>>& commands);
    virtual bool isPortraitOrTablet() const;
    virtual std::string formKey(const std::string& key) const;
    // Marks the form done and goes back, once.
    virtual void done();
    virtual void setDone(Form& form, bool isDone);

private:
    bool showsTitle(const Form& form) const;
};

}  // namespace vorn
