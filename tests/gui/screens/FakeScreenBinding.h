/*
 * Answers for the device and its views while one group of screens is tested without a gui. A test
 * sets fields to choose what the getters return, runs the group, then reads counters and lists to
 * see what was asked. Calls that share a list, such as the display modes or the alerts, keep their
 * order relative to one another; across different fields only counts and contents remain. Nothing
 * here locks, so calls and checks belong on one thread or need ordering from outside.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/screens/ScreenBinding.h"

namespace vorn::test {

// A binding that records what the screens ask of the views and runs a
// background task at once, for a group built alone.
class FakeScreenBinding : public ScreenBinding {
public:
    void setDisplayMode(DisplayMode mode) override { modes.push_back(mode); }
    // Goes into the same list as the display modes, so its place among them shows. A test that
    // finds DEFAULT there can't tell this call from setDisplayMode(DEFAULT).
    void hideBrowser() override { modes.push_back(DisplayMode::DEFAULT); }
    void clearContentCache() override { ++cacheClears; }
    std::optional<std::string> getContentUrl() override { return contentUrl; }
    std::optional<std::string> getLastUrl() override { return lastUrl; }
    bool hasCamera() override { return camera; }
    void initBtListening() override { ++btStarts; }
    void destroyBtListening() override { ++btStops; }
    std::vector<std::shared_ptr<DeviceInfo>> getBtList() const override { return btList; }
    OptBytes seenBluetoothDevice(const std::optional<std::string>& expectedDigest) override {
        // Counted on a miss as well. A call without a digest never matches: the first test below
        // is needed because two empty optionals compare equal, which would hand out seenDevice
        // while seenDigest is unset.
        ++btLookups;
        return expectedDigest && expectedDigest == seenDigest ? seenDevice : std::nullopt;
    }
    OptBytes verifyNfc() override { return nfcTag; }
    void cancelVerifyNfc() override { ++nfcCancels; }
    void startScan() override {
        // Counted before the hook runs, so the hook already sees the new scan. The hook may be
        // unset, and calling an empty std::function throws.
        ++scans;
        if (scanning) {
            scanning();
        }
    }
    void takeCode(const std::string& text) override { codes.push_back(text); }
    bool hasPhoneLayout() override { return phone; }
    std::string getVersion() override { return "0.0-test"; }
    void refreshResources() override { ++refreshes; }
    std::optional<std::string> getMyVornAddress() override { return homeAddress; }
    std::optional<std::string> getMyVornAddressLink() override {
        if (!homeAddress) {
            return std::nullopt;
        }
        return homeAddress->rfind("http", 0) == 0 ? *homeAddress : "https://" + *homeAddress;
    }
    std::optional<std::string> getSyncServer() override { return homeAddress; }
    std::shared_ptr<VornScreenPort> getWorkflow() const override { return workflow; }
    void stopScan() override {
        // The hook is shared with startScan; as this count goes up first, the hook can tell the
        // end from the start by it.
        ++scanEnds;
        if (scanning) {
            scanning();
        }
    }
    void displayLoading() override { ++loadings; }
    void stopBrowserActions() override { ++actionStops; }
    void browserBookmark() override { ++bookmarks; }
    OptBytes getBrowserCertificate() override { return certificate; }
    void executeSrcipt(const std::string& script) override { scripts.push_back(script); }
    void browserReload() override { ++reloads; }
    std::optional<std::string> getBrowserIcon() override { return icon; }
    void editControls() override { ++captures; }
    std::shared_ptr<Prefs> getPrefsRecord() override { return prefs; }
    std::shared_ptr<LoginProcessor> getLoginProcessor() const override { return loginProcessor; }
    void initSoundPlay() override { alerts.push_back("sound"); }
    void initVibration() override { alerts.push_back("vibration"); }
    void cancelSoundPlay() override { alerts.push_back("sound ends"); }
    void cancelVibration() override { alerts.push_back("vibration ends"); }
    void loadContent(const std::string& address) override { contents.push_back(address); }
    std::string manageStyle() override { return style; }
    std::string manageJs() override { return script; }
    void loadMyVorn(const std::string& path) override { homePages.push_back(path); }
    void openExternalPage(const std::string& url, std::function<void()> closed) override {
        externalPages.push_back(url);
        // The callback is kept, not run: a test calls externalClosed itself to play the closing of
        // the page. A second open replaces it, while externalPages keeps both addresses.
        externalClosed = std::move(closed);
    }
    // The task has finished when this returns, so results can be checked right after the call. It
    // also runs inside the caller, under whatever locks the caller holds.
    void invokeLater(std::function<void()> task) override { task(); }

    std::vector<DisplayMode> modes;
    // A device seen lately: its digest and what it answers.
    std::optional<std::string> seenDigest;
    OptBytes seenDevice;
    int btLookups = 0;
    int cacheClears = 0;
    int refreshes = 0;
    std::vector<std::string> scripts;
    int scans = 0;
    int scanEnds = 0;
    // Runs as the device's scan starts and as it ends: sees what the
    // screens did before.
    std::function<void()> scanning;
    int loadings = 0;
    int actionStops = 0;
    int bookmarks = 0;
    OptBytes certificate;
    int reloads = 0;
    int captures = 0;
    std::optional<std::string> icon;
    std::optional<std::string> contentUrl;
    std::optional<std::string> lastUrl;
    std::optional<std::string> homeAddress;
    bool camera = false;
    int btStarts = 0;
    int btStops = 0;
    std::vector<std::shared_ptr<DeviceInfo>> btList;
    OptBytes nfcTag;
    int nfcCancels = 0;
    std::vector<std::string> codes;
    bool phone = false;
    std::shared_ptr<VornScreenPort> workflow;
    std::shared_ptr<Prefs> prefs;
    std::shared_ptr<LoginProcessor> loginProcessor;
    // The alerts started and ended, in order.
    std::vector<std::string> alerts;
    std::string style = "<link rel='stylesheet' href='style.css'>";
    std::string script = "<script src='vorn.js' type='text/javascript'></script>";
    std::vector<std::string> contents;
    std::vector<std::string> homePages;
    std::vector<std::string> externalPages;
    std::function<void()> externalClosed;
};

}  // namespace vorn::test
