/*
 * Takes the application from the splash form to the main form. The form's first show event starts
 * a thread, which waits for the form and then has the dispatch thread run the wiring and, on
 * success, the move to "HtmlForm". A failure is shown or logged, then reported to the display, and
 * the splash stays the last form reached.
 */
#include "app/forms/SplashFormController.h"

#include "app/forms/StateMachineCustom.h"
#include "app/forms/UIUtils.h"
#include "app/forms/Utils.h"
#include "app/launch/VornApplication.h"
#include "app/launch/VornInitAction.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"
#include "platform/display/Display.h"
#include "platform/display/ModalDialog.h"
#include "platform/run/StartupSteps.h"

namespace vorn {

void SplashFormController::beforeShow() {
    const auto form = getForm();
    if (!form) {
        return;
    }
    // The form keeps the listener, so a strong reference here would let the form keep its
    // controller alive.
    std::weak_ptr<SplashFormController> self =
        std::static_pointer_cast<SplashFormController>(shared_from_this());
    form->addShowListener([self] {
        if (auto controller = self.lock()) {
            controller->actionPerformed();
        }
    });
    setTitlePortraitOnly(" ");
    if (const auto& title = form->getTitleArea()) {
        title->setUIID("Transparent");
        UIUtils::setBgColor(*title, 0);
    }
    UIUtils::setBgColor(*form, 0);
}

void SplashFormController::actionPerformed() {
    // The first show event starts the wiring; later ones are not heard.
    if (started_.exchange(true)) {
        // exchange reads and sets the flag in one step, so two show events at once cannot both get
        // past this point.
        return;
    }
    const auto display = Display::ref.get();
    if (!display) {
        return;
    }
    std::weak_ptr<SplashFormController> self =
        std::static_pointer_cast<SplashFormController>(shared_from_this());
    display->startThread(THREAD_NAME, [self] {
        if (auto controller = self.lock()) {
            // The locked pointer keeps the controller alive for the whole of run, which is why run
            // may use a plain this.
            controller->run();
        }
    });
}

void SplashFormController::run() {
    const auto form = getForm();
    (void)Utils::waitForForm(form ? form->getName() : std::nullopt);
    StartupSteps::reached("splash");
    const auto display = Display::ref.get();
    if (!display) {
        return;
    }
    // Waits for the lambda to finish, so the captured this stays valid while it runs.
    display->callSeriallyAndWait([this] {
        if (processSplash()) {
            if (auto* machine = this->machine()) {
                machine->next("HtmlForm");
            }
        }
    });
}

bool SplashFormController::processSplash() {
    const auto display = Display::ref.get();
    auto action = VornInitAction::create();
    if (display) {
        // action is captured by reference, and its result is read right after this call, so the
        // call must not return before the action has run.
        display->invokeAndBlock([&action] { action->run(); });
    } else {
        action->run();
    }
    if (action->isSuccess()) {
        return true;
    }
    const auto res = VornApplication::getVornRes();
    // The texts may be absent as a whole or one by one, so each has its own fallback.
    const std::string title = res ? res->get_error().value_or("Error") : std::string("Error");
    const std::string body = res ? res->get_message_mre().value_or(std::string()) : std::string();
    const std::string ok = res ? res->get_ok().value_or("OK") : std::string("OK");
    if (const auto dialog = ModalDialog::ref.get()) {
        (void)dialog->show(title, body, ok, std::nullopt);
    } else {
        Log::e(TAG, title + ": " + body);
    }
    if (display) {
        // With the title "Error" and the body "No connection" the reason reads "Error: No
        // connection"; with an empty body it is the title alone.
        display->failApplication(body.empty() ? title : title + ": " + body);
    }
    return false;
}

}  // namespace vorn
