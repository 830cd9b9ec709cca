#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/pages/HtmlButton.h"
#include "gui/screens/DialogTicket.h"
#include "gui/screens/ScreenBinding.h"
#include "gui/screens/ScreenContext.h"
#include "gui/screens/ScreenFlow.h"
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {
class DialogDesk;
class PictureBoardModelPort;
class PictureKeyboardEntry;
class VornScreenPort;

// The QR-code screens, the scan's typed code, the picture keyboards of the
// personal code and the replica stories. It owns the story shown (its
// heading and text, whether a new code is made) and the picture keyboard
// that is open, both under the screens' GUI lock.
class CodeScreens {
public:
    using Text = std::optional<std::string>;

    // The story and the keyboard are read and changed under the screens' GUI lock.
    // The codes' dialogs are the dialog desk's; the device's scan and the
    // typed code go to the binding.
    CodeScreens(ScreenContext& context, ScreenBinding& binding, ScreenFlow& flow, DialogDesk& dialogs)
        : context_(context), binding_(binding), flow_(flow), dialogs_(dialogs) {}

    // The 15 bytes of "PICTURE_DIVIDER" that separate the parts of a byte answer.
    static const Bytes& pictureDivider();

    // ---- QR codes
    // The text as a 400x400 PNG QR code; none (one log line) when it cannot be encoded.
    static OptBytes generateQRCode(const std::string& text);
    // On the local link's screen the replica's code; else the code with
    // Scan and Cancel.
    void displayQRCode(const Text& qrText, std::function<void()> cancelAction);
    void displayReplicaQrCode(const Text& qrText, std::function<void()> cancelAction);
    // The shown code's text beside its picture (escaped).
    static std::string qrTextMarkup(const Text& qrText);
    void hideQRCode();
    // A scan begins: the scan screen shows (in the default mode), then the
    // binding starts the device's scan. Its end: the binding ends the
    // device's scan, then the screen before it (MYVORN, else MAIN) is drawn
    // again.
    void startScan();
    void stopScan();
    // The scan screen of a window without a camera view: where the picture is asked for.
    std::string htmlScanning();
    // The code's text typed in (or pasted) in place of scanning its picture,
    // blanks around it dropped; asks on the calling thread.
    void enterCode();
    static void takeCode(const std::string& text);

    // ---- picture keyboards and stories
    OptBytes getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                  std::int32_t mode);
    bool htmlPictureBoardStoryFirstRun();
    // The open picture keyboard records a tapped cell.
    void addRealChosen(std::int32_t answer);
    // A key: a keyboard cell is recorded by the open picture keyboard; any
    // other key adds its value and the divider to the byte answer. An
    // unknown key does nothing (one log line).
    void setPin(std::int32_t answer);
    std::string htmlPersonalCodeDialog();
    // The first place the divider starts at; -1 when it is not there.
    static std::int32_t findArrayDivider(const Bytes& data, const Bytes& divider);
    OptBytes createReplicaStory(std::int32_t sizeA, std::int32_t sizeB, const std::vector<OptBytes>& pictures);
    void htmlWaitingReplicaDialog(const OptBytes& story, VornScreenPort& workflow);
    OptBytes getReplicaStory(const std::vector<OptBytes>& pictures);
    std::string htmlReplica();

    // The personal-code dialog's heading and text, and whether a new code is made.
    std::optional<std::string> getStoryTitle() const;
    void setStoryTitle(std::optional<std::string> title);
    std::optional<std::string> getStoryText() const;
    void setStoryText(std::optional<std::string> text);
    std::int32_t getNewFactor() const { return newFactor_.load(); }
    void setNewFactor(std::int32_t newFactor) { newFactor_.store(newFactor); }

private:
    ScreenContext& context_;
    ScreenBinding& binding_;
    ScreenFlow& flow_;
    DialogDesk& dialogs_;
    std::atomic<std::int32_t> newFactor_{0};
    // Guarded by context_.guiMutex().
    std::shared_ptr<PictureKeyboardEntry> keyboard_;
    std::optional<std::string> storyTitle_;
    std::optional<std::string> storyText_;
};

}  // namespace vorn
