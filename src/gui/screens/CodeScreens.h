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
#include "gui/screens/VornCommand.h"
#include "gui/views/DisplayMode.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {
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

    // What the code screens take of the other screens.
    class Host {
    public:
        virtual ~Host() = default;
        // Shows the screen, in its mode.
        virtual void setScreen(std::optional<VornCommand> screen) = 0;
        // A renewal of the button registries, unless a dialog is open.
        virtual void cleanButtons() = 0;
        // The open dialog, and its end.
        virtual void setDialog(std::optional<std::string> markup) = 0;
        virtual void cleanup() = 0;
        // The byte answer's parts so far, and its reset.
        virtual std::int32_t getByteResponseCount() const = 0;
        virtual void resetByteResponse() = 0;
        // A blocking dialog of the screens' protocol (display mode AUTH):
        // `build` registers the buttons and gives the markup.
        virtual DialogTicket::Result runBlocking(std::string_view log, std::function<std::string()> build,
                                                 bool refreshAfter) = 0;
        virtual std::optional<std::string> getText(const Text& header, const Text& text, const Text& value) = 0;
        // The hooks a binding or a test overrides; their defaults are this class's own.
        virtual OptBytes generateQRCode(const std::string& text) = 0;
        virtual void startScan() = 0;
        virtual void takeCode(const std::string& text) = 0;
        virtual bool lacksPersonalFactor() = 0;
        virtual bool htmlPictureBoardStoryFirstRun() = 0;
    };

    // The story and the keyboard are read and changed under the screens' GUI lock.
    CodeScreens(ScreenContext& context, ScreenBinding& binding, Host& host)
        : context_(context), binding_(binding), host_(host) {}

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
    void startScan();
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
    Host& host_;
    std::atomic<std::int32_t> newFactor_{0};
    // Guarded by context_.guiMutex().
    std::shared_ptr<PictureKeyboardEntry> keyboard_;
    std::optional<std::string> storyTitle_;
    std::optional<std::string> storyText_;
};

}  // namespace vorn
