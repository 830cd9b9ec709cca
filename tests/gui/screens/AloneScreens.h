#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FakeScreenBinding.h"
#include "FakeScreenFlow.h"
#include "gui/screens/CodeScreens.h"
#include "gui/screens/DialogDesk.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/TabStrip.h"
#include "gui/tabs/TabControl.h"

namespace vorn::test {

// The page groups built alone over the shared state, a fake binding and a
// fake flow, each handed its real peers: no screens' levels above them.
struct AloneScreens {
    // What the dialog desk still asks of the screens: the screen goes to
    // the flow, the warnings are recorded.
    struct DeskHost : DialogDesk::Host {
        explicit DeskHost(FakeScreenFlow& flow) : flow(flow) {}
        void setScreen(std::optional<VornCommand> screen) override { flow.setScreen(screen); }
        void startAlerts() override {}
        void stopAlerts() override {}
        void displayWarning(const DialogDesk::Text&, const DialogDesk::Text& message, const DialogDesk::Text&) override {
            warnings.push_back(message.value_or(std::string()));
        }
        FakeScreenFlow& flow;
        std::vector<std::string> warnings;
    };

    ScreenContext context;
    FakeScreenBinding binding;
    FakeScreenFlow flow;
    DeskHost deskHost{flow};
    RunPages runPages{context, binding, flow};
    DialogDesk dialogs{context, binding, deskHost, runPages};
    CodeScreens codes{context, binding, flow, dialogs};
    TabStrip tabs{context, binding, flow, dialogs, runPages, codes};
};

}  // namespace vorn::test
