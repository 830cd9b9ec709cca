#pragma once

#include <memory>
#include <string>

#include "gui/navigation/WebGuiAction.h"

namespace vorn {

class Screens;

// The control view's navigation handler: every address the control view is
// about to load goes through the dispatcher, and the answer says whether the
// view loads it. Pages the dispatcher wants opened load in the current tab
// (on a task, never on the view's thread); a launch URL starts a background
// authentication and an external page opens in the external view, as in a
// content view.
class WebClientControl {
public:
    WebClientControl(Screens& webGui, bool progress);
    virtual ~WebClientControl() = default;

    // True lets the view load the address.
    virtual bool shouldNavigate(const std::string& url);

    // An address without scheme gets "https://" (never a plain http).
    static std::string complete(const std::string& url);
    // Leading and trailing blanks (space, tab, CR, LF) removed.
    static std::string trim(const std::string& text);
    static bool isHttp(const std::string& url);

protected:
    // Loads the completed address in the current tab, off the view's thread;
    // an empty one loads nothing.
    void openPage(const std::string& url);
    void showProgress();
    // An external page (http or https only) in the external view.
    void openExternal(const std::string& url, const WebGuiAction& action);
    Screens& webGui_;
    const bool progress_;
};

}  // namespace vorn
