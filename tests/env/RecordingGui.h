#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/VornCoreChars.h"
#include "env/PictureBoardModelPort.h"
#include "env/VornGuiPort.h"
#include "env/VornScreenPort.h"
#include "foundation/text/Base64.h"

namespace vorn::test {

// A GUI that records every call as one line ("name(arg|arg)", absent values
// as "null") and answers from scripts: dialogs 1 unless scripted, byte
// answers none unless scripted.
class RecordingGui : public VornGuiPort {
public:
    VornGuiPrefs prefs;
    std::deque<std::int32_t> answers;
    std::deque<OptBytes> byteAnswers;
    std::deque<std::shared_ptr<VornLocalFactorExchange>> selections;
    std::function<void()> qrCancel;           // the cancel action of the last QR display
    VornScreenPort* waitingWorkflow = nullptr;  // the workflow the last waiting dialog got
    std::vector<std::shared_ptr<VornProviderRecord>> storedProviders;

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    static std::string show(const Text& t) { return t ? *t : "null"; }
    static std::string show(const OptBytes& b) { return b ? "b64:" + Base64::encode(*b) : "null"; }
    static std::string show(const OptChars& c) { return c ? VornCoreChars::toUtf8(*c) : "null"; }

    VornGuiPrefs getPrefs() override { return prefs; }
    void setMainStatus(const Text& status, const Text& detail) override {
        record("setMainStatus(" + show(status) + "|" + show(detail) + ")");
    }
    void refreshResources() override { record("refreshResources()"); }
    void setupDisplay(const Text& text, std::optional<VornProcessStatus> status, const Text& picture,
                      const Text& providerName, const Text& name, std::int32_t securityLevel,
                      const Text& guiControl) override {
        record("setupDisplay(" + show(text) + "|" + (status ? status->toString() : "null") + "|" + show(picture) +
               "|" + show(providerName) + "|" + show(name) + "|" + std::to_string(securityLevel) + "|" +
               show(guiControl) + ")");
    }
    void authenticationFinished(const Text& returnUrl) override {
        record("authenticationFinished(" + show(returnUrl) + ")");
    }
    void displayWarning(const Text& heading, const Text& topLine, const Text& other) override {
        record("displayWarning(" + show(heading) + "|" + show(topLine) + "|" + show(other) + ")");
    }
    void displayOneTimePassword(const Text& title, const Text& loginName, const Text& password) override {
        record("displayOneTimePassword(" + show(title) + "|" + show(loginName) + "|" + show(password) + ")");
    }
    void displayNonBlockingDialog(const Text& text, const Text& other) override {
        record("displayNonBlockingDialog(" + show(text) + "|" + show(other) + ")");
    }
    void errorBlockingDialog(const Text& text) override { record("errorBlockingDialog(" + show(text) + ")"); }
    std::int32_t verifyHtmlDialog(const Text& html) override {
        record("verifyHtmlDialog(" + show(html) + ")");
        return answer();
    }
    std::int32_t verifyDialog(const Text& text, const Text& heading) override {
        record("verifyDialog(" + show(text) + "|" + show(heading) + ")");
        return answer();
    }
    std::int32_t verifyDialog(const Text& message, const Text& title, const Text& yesText,
                              const Text& noText) override {
        record("verifyDialog(" + show(message) + "|" + show(title) + "|" + show(yesText) + "|" + show(noText) +
               ")");
        return answer();
    }
    std::int32_t verifyIcon(const Text& text, const OptBytes& iconData) override {
        record("verifyIcon(" + show(text) + "|" + show(iconData) + ")");
        return answer();
    }
    std::int32_t verifyDialog(const Text& dialogText, const Text& dialogTitle, const OptBytes& iconData) override {
        record("verifyDialog(" + show(dialogText) + "|" + show(dialogTitle) + "|" + show(iconData) + ")");
        return answer();
    }
    void displayIconConfirmationNonBlocking(const Text& text, const OptBytes& iconData) override {
        record("displayIconConfirmationNonBlocking(" + show(text) + "|" + show(iconData) + ")");
    }
    void displayIconBlockingDialog(const Text& heading, const Text& topLine) override {
        record("displayIconBlockingDialog(" + show(heading) + "|" + show(topLine) + ")");
    }
    void displayBlockingHtmlDialog(const Text& html) override {
        record("displayBlockingHtmlDialog(" + show(html) + ")");
    }
    void displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>&) override { record("displayLockedLf()"); }
    void cleanup() override { record("cleanup()"); }
    void hideDialog() override { record("hideDialog()"); }
    void hideQRCode() override { record("hideQRCode()"); }
    void htmlWaitingReplicaDialog(const Text& text, const OptBytes& code, VornScreenPort& workflow) override {
        record("htmlWaitingReplicaDialog(" + show(text) + "|" + show(code) + ")");
        waitingWorkflow = &workflow;
    }
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction) override {
        record("displayQRCode(" + show(qrText) + ")");
        qrCancel = std::move(cancelAction);
    }
    std::optional<std::string> confirmGenericTransactionWithSelection(const OptChars& spId, const Text& message,
                                                                      const std::vector<std::string>&) override {
        record("confirmGenericTransactionWithSelection(" + show(spId) + "|" + show(message) + ")");
        return std::nullopt;
    }
    OptBytes getReplicaStory(std::int32_t a, std::int32_t b, const std::vector<OptBytes>& pictures) override {
        record("getReplicaStory(" + std::to_string(a) + "|" + std::to_string(b) + "|" +
               std::to_string(pictures.size()) + ")");
        return byteAnswer();
    }
    OptBytes createReplicaStory(std::int32_t a, std::int32_t b, const std::vector<OptBytes>& pictures) override {
        record("createReplicaStory(" + std::to_string(a) + "|" + std::to_string(b) + "|" +
               std::to_string(pictures.size()) + ")");
        return byteAnswer();
    }
    std::shared_ptr<VornLocalFactorExchange> invokeLocalFactorTechnologySelector(
        const Text& title, const Text& text, const Text& detail,
        const std::vector<LocalFactorTechnology>& technologies) override {
        std::string list;
        for (const auto& t : technologies) {
            list += (list.empty() ? "" : ",") + t.toString();
        }
        record("invokeLocalFactorTechnologySelector(" + show(title) + "|" + show(text) + "|" + show(detail) + "|" +
               list + ")");
        std::lock_guard lock(mutex_);
        if (selections.empty()) {
            return nullptr;
        }
        auto next = selections.front();
        selections.pop_front();
        return next;
    }
    OptBytes htmlBluetoothConfirm(const Text& expectedDigest, const Text& title, const Text& text,
                                  const Text& factorName) override {
        record("htmlBluetoothConfirm(" + show(expectedDigest) + "|" + show(title) + "|" + show(text) + "|" +
               show(factorName) + ")");
        return byteAnswer();
    }
    OptBytes htmlBluetoothSelector() override {
        record("htmlBluetoothSelector()");
        return byteAnswer();
    }
    std::int32_t htmlFingerprintTouchId(const Text& title, const Text& text, const Text& factorName) override {
        record("htmlFingerprintTouchId(" + show(title) + "|" + show(text) + "|" + show(factorName) + ")");
        return answer();
    }
    OptBytes htmlNfc(const Text& title, const Text& text, const Text& factorName) override {
        record("htmlNfc(" + show(title) + "|" + show(text) + "|" + show(factorName) + ")");
        return byteAnswer();
    }
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  const Text& factorName, std::int32_t mode) override {
        record("getPictureBoardStory(" + board.getId().value_or("null") + "|" + show(title) + "|" + show(text) +
               "|" + show(factorName) + "|" + std::to_string(mode) + ")");
        return byteAnswer();
    }
    void storeProvider(const std::shared_ptr<VornProviderRecord>& provider, const OptBytes& picture) override {
        record("storeProvider(" + show(provider->getName()) + "|" + show(picture) + ")");
        if (picture) {
            provider->setImage(Base64::encode(*picture));
        }
        storedProviders.push_back(provider);
    }
    void updateBrowserControl(const OptChars& spId, const Text& value, const Text& url) override {
        record("updateBrowserControl(" + show(spId) + "|" + show(value) + "|" + show(url) + ")");
    }
    void browserControlsWithdrawn(const OptChars& spId) override {
        record("browserControlsWithdrawn(" + show(spId) + ")");
    }
    void wipe() override { record("wipe()"); }
    void signalReplicaUse(VornCoreMessageCode code) override { record("signalReplicaUse(" + code.toString() + ")"); }
    void cancelReplicaUse() override { record("cancelReplicaUse()"); }
    void signalReplicaFinish() override { record("signalReplicaFinish()"); }
    void enforceHomeVux(const OptChars& providerId, const Text& url) override {
        record("enforceHomeVux(" + show(providerId) + "|" + show(url) + ")");
    }

private:
    void record(std::string line) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(line));
    }
    std::int32_t answer() {
        std::lock_guard lock(mutex_);
        if (answers.empty()) {
            return 1;
        }
        const std::int32_t next = answers.front();
        answers.pop_front();
        return next;
    }
    OptBytes byteAnswer() {
        std::lock_guard lock(mutex_);
        if (byteAnswers.empty()) {
            return std::nullopt;
        }
        OptBytes next = byteAnswers.front();
        byteAnswers.pop_front();
        return next;
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace vorn::test
