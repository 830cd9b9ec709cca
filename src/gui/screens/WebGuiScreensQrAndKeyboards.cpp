// WebGuiScreens: the QR-code screens and the picture keyboards, handed to CodeScreens; the pin registry's markup.
#include "gui/screens/WebGuiScreens.h"

#include "foundation/text/HtmlText.h"

namespace vorn {

// ---- QR codes


void WebGuiScreens::displayQRCode(const Text& qrText, std::function<void()> cancelAction) {
    codes_.displayQRCode(qrText, std::move(cancelAction));
}

void WebGuiScreens::hideQRCode() { codes_.hideQRCode(); }

void WebGuiScreens::startScan() { codes_.startScan(); }

void WebGuiScreens::enterCode() { codes_.enterCode(); }

void WebGuiScreens::takeCode(const std::string& text) { CodeScreens::takeCode(text); }

// ---- picture keyboards and stories

bool WebGuiScreens::lacksPersonalFactor() { return settings_.lacksPersonalFactor(); }

bool WebGuiScreens::htmlPictureBoardStoryFirstRun() { return codes_.htmlPictureBoardStoryFirstRun(); }

OptBytes WebGuiScreens::getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                             const Text& /*factorName*/, std::int32_t mode) {
    return codes_.getPictureBoardStory(board, title, text, mode);
}

void WebGuiScreens::addRealChosen(std::int32_t answer) { codes_.addRealChosen(answer); }

OptBytes WebGuiScreens::createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                           const std::vector<OptBytes>& pictures) {
    return codes_.createReplicaStory(sizeA, sizeB, pictures);
}

void WebGuiScreens::htmlWaitingReplicaDialog(const Text& /*text*/, const OptBytes& story, VornScreenPort& workflow) {
    codes_.htmlWaitingReplicaDialog(story, workflow);
}

OptBytes WebGuiScreens::getReplicaStory(std::int32_t /*sizeA*/, std::int32_t /*sizeB*/,
                                        const std::vector<OptBytes>& pictures) {
    return codes_.getReplicaStory(pictures);
}

// ---- what the code screens take of the others



}  // namespace vorn
