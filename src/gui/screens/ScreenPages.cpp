// ScreenPages: the code screens and factor prompts, the main page, the top bar and the tabs, handed to their groups.
#include "gui/screens/ScreenPages.h"

#include "gui/screens/WebGuiScreensInternal.h"
#include "foundation/log/Log.h"
#include "foundation/text/HtmlText.h"
#include "foundation/lang/VornRes.h"

namespace vorn {

using webgui_detail::TAG;

// Answers the port's screen calls by handing them to the group that owns the screen, and leaves
// out the titles, sizes and factor names that a group does not take. Opening and answering a
// prompt therefore happens in the groups. The step that brings them together is updateDialog: it
// takes the open dialog's markup and lets one group put its content in place of a token, with the
// GUI mutex held throughout. The style and script tags are fixed text with relative addresses,
// which resolve against the page they stand in.
std::shared_ptr<VornLocalFactorExchange> ScreenPages::invokeLocalFactorTechnologySelector(
    const Text& /*title*/, const Text& /*text*/, const Text& /*detail*/,
    const std::vector<LocalFactorTechnology>& technologies) {
    return prompts_.invokeLocalFactorTechnologySelector(technologies);
}

OptBytes ScreenPages::htmlBluetoothSelector() { return prompts_.htmlBluetoothSelector(); }

OptBytes ScreenPages::htmlBluetoothConfirm(const Text& expectedDigest, const Text& /*title*/, const Text& /*text*/,
                                             const Text& /*factorName*/) {
    return prompts_.htmlBluetoothConfirm(expectedDigest);
}

void ScreenPages::displayLockedLf(const std::shared_ptr<VornLocalFactorTimeLock>& timeLock) {
    prompts_.displayLockedLf(timeLock);
}

std::int32_t ScreenPages::htmlFingerprintTouchId(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlFingerprintTouchId(title, text);
}

OptBytes ScreenPages::htmlNfc(const Text& title, const Text& text, const Text& /*factorName*/) {
    return prompts_.htmlNfc(title, text);
}

std::string ScreenPages::updateDialog() {
    // Held from reading the dialog until its markup is filled, so the content is built for the
    // dialog that was read. The builders run under this mutex too.
    std::lock_guard lock(guiMutex());
    const std::optional<std::string> open = dialogs().getDialog();
    if (!open) {
        return std::string();
    }
    // Works on a copy: the stored dialog keeps its token, so the next call builds the content
    // anew.
    std::string markup = *open;
    // Each placeholder is filled by the group whose screen it is.
    using Builder = std::string (*)(ScreenPages&);
    // The order counts, since the loop stops at the first token it finds. The lambdas capture
    // nothing, which lets them convert to plain function pointers and the table be static.
    static const std::pair<std::string_view, Builder> kPlaceholders[] = {
        {"/*DIALOG_PF*/", [](ScreenPages& gui) { return gui.codes_.htmlPersonalCodeDialog(); }},
        {"/*DIALOG_REPLICA*/", [](ScreenPages& gui) { return gui.codes_.htmlReplica(); }},
        {"/*BTLIST*/", [](ScreenPages& gui) { return gui.prompts_.htmlRenderBtList(); }},
    };
    try {
        for (const auto& [token, builder] : kPlaceholders) {
            if (markup.find(token) == std::string::npos) {
                continue;
            }
            // Built once, and not before the token is known to be there; a token that occurs twice
            // gets the same content twice.
            const std::string content = builder(*this);
            for (std::size_t at = markup.find(token); at != std::string::npos;
                 at = markup.find(token, at + content.size())) {
                markup.replace(at, token.size(), content);
            }
            break;
        }
    } catch (const std::exception& error) {
        // A half-filled copy is dropped here: the caller gets the same empty text as without a
        // dialog, and the reason goes to the log.
        Log::e(TAG, std::string("updateDialog: ") + error.what());
        return std::string();
    }
    return markup;
}

std::string ScreenPages::htmlWelcome() { return mainPage_.htmlWelcome(); }

std::string ScreenPages::htmlWorkspace() { return mainPage_.htmlWorkspace(); }

void ScreenPages::displayQRCode(const Text& qrText, std::function<void()> cancelAction) {
    codes_.displayQRCode(qrText, std::move(cancelAction));
}

void ScreenPages::hideQRCode() { codes_.hideQRCode(); }

void ScreenPages::startScan() { codes_.startScan(); }


void ScreenPages::takeCode(const std::string& text) { CodeScreens::takeCode(text); }

OptBytes ScreenPages::getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                             const Text& /*factorName*/, std::int32_t mode) {
    return codes_.getPictureBoardStory(board, title, text, mode);
}


OptBytes ScreenPages::createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                           const std::vector<OptBytes>& pictures) {
    return codes_.createReplicaStory(sizeA, sizeB, pictures);
}

void ScreenPages::htmlWaitingReplicaDialog(const Text& /*text*/, const OptBytes& story, VornScreenPort& workflow) {
    codes_.htmlWaitingReplicaDialog(story, workflow);
}

OptBytes ScreenPages::getReplicaStory(std::int32_t /*sizeA*/, std::int32_t /*sizeB*/,
                                        const std::vector<OptBytes>& pictures) {
    return codes_.getReplicaStory(pictures);
}

std::string ScreenPages::htmlTopBar() { return topBar_.htmlTopBar(); }

void ScreenPages::setSearchText(std::string text) { topBar_.setSearchText(std::move(text)); }

std::string ScreenPages::htmlTabsMobile() { return tabStrip_.htmlTabsMobile(); }

std::shared_ptr<Tab> ScreenPages::addTab() { return tabStrip_.addTab(); }

std::shared_ptr<Tab> ScreenPages::selectTab(const std::string& index) { return tabStrip_.selectTab(index); }

std::shared_ptr<Tab> ScreenPages::closeTab(const std::string& index) { return tabStrip_.closeTab(index); }

void ScreenPages::browserForward() { tabStrip_.browserForward(); }

void ScreenPages::browserBack() { tabStrip_.browserBack(); }

void ScreenPages::addBrowserHistory(const std::optional<std::string>& title, const std::optional<std::string>& url,
                                      const std::optional<std::string>& icon) {
    tabStrip_.addBrowserHistory(title, url, icon);
}

std::optional<std::string> ScreenPages::findUrl(const std::string& text) { return tabStrip_.findUrl(text); }

std::string ScreenPages::manageStyle() { return "<link rel='stylesheet' href='style.css'>"; }

std::string ScreenPages::manageJs() { return "<script src='vorn.js' type='text/javascript'></script>"; }

}  // namespace vorn
