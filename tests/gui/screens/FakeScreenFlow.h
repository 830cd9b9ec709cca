/*
 * Lets a group of screens be tested without the others: requests go into lists and counters, and
 * answers come from fields that a test sets beforehand. Recording has no further effect, so asking
 * for a screen changes no screen type, renewing buttons removes none, and a value written isn't
 * found by a later read unless the test puts it into the variables itself.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/screens/ScreenFlow.h"

namespace vorn::test {

// The screens as a whole, as a group built alone sees them: what it asked
// is recorded, the store is granted unless `storeInUse`.
class FakeScreenFlow : public ScreenFlow {
public:
    void setScreen(std::optional<VornCommand> screen) override {
        // A call without a screen leaves no trace, so the length of the list is the number of
        // screens named.
        if (screen) {
            screens.push_back(*screen);
        }
    }
    void cleanButtons() override { ++buttonRenewals; }
    void loadPage(const std::string& url) override { loads.push_back(url); }
    std::shared_ptr<ServerCommands> getServerCommands() override { return commands; }
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStore() override { return hold(); }
    std::unique_ptr<VornCoreStoreEnv::Hold> holdStoreAtOnce() override { return hold(); }
    std::int32_t setupStep() override { return step; }
    bool hasBrowserVars(const std::string& spid, const std::string& name) override {
        return variables.contains(spid + "/" + name);
    }
    std::optional<std::vector<VornCoreBrowserVariable>> readStoredValues(const std::string& spid,
                                                                         const std::string& name) override {
        // No entry gives no value, which differs from an entry with an empty list. With spid "sp"
        // and name "shop" the key is "sp/shop".
        const auto found = variables.find(spid + "/" + name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    }
    VornReturnCode writeStoredValues(const std::vector<VornCoreBrowserVariable>& written) override {
        // Recorded whatever writeCode says, so a test can see what a failing write was asked to
        // store.
        writes.push_back(written);
        return writeCode;
    }
    bool mayRunOn(const std::optional<std::string>& /*page*/, const std::optional<std::string>& /*tab*/) override {
        return scriptsMayRun;
    }
    void runLocalFactorTask(VornCommand command) override { calls.push_back("task " + command.toString()); }
    bool allowComfortFactorChange(bool /*add*/) override { return comfortChangeAllowed; }

    // ---- asked by the dialogs' and pages' groups
    void setSearchText(std::string text) override { searchTexts.push_back(std::move(text)); }
    bool isFilteredUrl(const std::optional<std::string>& url) override {
        // find gives position 0 for an empty text in whatever address, so without the last test an
        // empty filteredPart would filter them all.
        return url && url->find(filteredPart) != std::string::npos && !filteredPart.empty();
    }
    std::shared_ptr<ServerMethod> getPreAauth(const std::optional<std::string>& /*url*/) override { return nullptr; }
    std::string beginPreAuth(const std::string& url, const std::shared_ptr<ServerMethod>& /*method*/,
                             const std::string& /*tab*/) override {
        return url;
    }
    bool lacksPersonalFactor() override { return !personalFactor; }
    bool personalFactorExists() override { return personalFactor; }
    void closeOpenDialog(bool answered) override { closedDialogs.push_back(answered); }

    std::vector<VornCommand> screens;
    int buttonRenewals = 0;
    std::vector<std::string> loads;
    std::shared_ptr<ServerCommands> commands = std::make_shared<ServerCommands>();
    bool storeInUse = false;
    int holds = 0;
    std::int32_t step = 0;
    std::vector<std::string> searchTexts;
    // An address holding it is filtered (none when empty).
    std::string filteredPart;
    bool personalFactor = false;
    std::vector<bool> closedDialogs;
    // The identity store's browser variables, by "spid/name".
    std::map<std::string, std::vector<VornCoreBrowserVariable>> variables;
    std::vector<std::vector<VornCoreBrowserVariable>> writes;
    VornReturnCode writeCode = VornReturnCode::VORN_RC_OK;
    bool scriptsMayRun = true;
    // The tasks asked for, in order.
    std::vector<std::string> calls;
    bool comfortChangeAllowed = false;

private:
    std::unique_ptr<VornCoreStoreEnv::Hold> hold() {
        // Both ways of asking for the store come here, and neither waits: with storeInUse set the
        // caller gets null at once. The request is counted first, so refused ones count too.
        ++holds;
        return storeInUse ? nullptr : std::make_unique<VornCoreStoreEnv::Hold>();
    }
};

}  // namespace vorn::test
