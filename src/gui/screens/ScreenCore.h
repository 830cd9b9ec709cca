#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/VornProviderRecord.h"
#include "env/VornServiceRecord.h"
#include "gui/pages/HtmlButton.h"
#include "gui/screens/RunPages.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"
#include "gui/screens/WebAssets.h"
#include "gui/screens/WebGuiBase.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The floor of the screens: what the screen groups ask beside the
// shared state (the settings record, the store holds, the set-up step, the
// alerts' silent defaults); the shared state is the ScreenContext the base
// holds, which every caller reaches through context().
//
// It takes on ScreenFlow, so that the level of the chain that owns a step
// (this one, the dialogs', the pages' or the facade) fills it in once for
// every group that asks for it.
class ScreenCore : public WebGuiBase, protected ScreenFlow {
public:
    ScreenCore();
    ~ScreenCore() override;

    std::recursive_mutex& guiMutex() const { return context().guiMutex(); }
    void refreshResources() override {}
    // The settings record's name, colour and level (a new record's without one).
    VornGuiPrefs getPrefs() override;
    // The settings record (the binding's); none here.
    std::shared_ptr<Prefs> getPrefsRecord() override { return nullptr; }
    // The record's set-up step (0 without a record).
    std::int32_t setupStep() override;

    // ---- what the groups' hosts ask of the base and of the levels above
    void setScreen(std::optional<VornCommand> screen) override = 0;
    void cleanButtons() override = 0;
    std::shared_ptr<ServerCommands> getServerCommands() override { return WebGuiBase::getServerCommands(); }
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStore() override { return WebGuiBase::holdStore(); }
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce() override { return WebGuiBase::holdStoreAtOnce(); }

    // The empty text: no font or style sheet is loaded by name here.
    std::string getFontResource(const std::string& /*name*/) { return std::string(); }
    std::string getCsstResource(const std::string& /*name*/) { return std::string(); }

    // ---- the alert that calls the user's attention to a question; nothing here
    void initSoundPlay() override {}
    void initVibration() override {}
    void cancelSoundPlay() override {}
    void cancelVibration() override {}
};

}  // namespace vorn
