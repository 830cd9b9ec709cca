// CodeScreens: the QR-code screens and the picture keyboards (personal code, replica story).
#include "gui/screens/CodeScreens.h"

#include <algorithm>

#include "gui/screens/DialogDesk.h"
#include "gui/screens/ScreenContext.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"
#include "gui/pages/DialogMarkup.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornScreenPort.h"
#include "localfactor/boards/PictureKeyboardEntry.h"
#include "gui/pages/QRGenerator.h"
#include "platform/pictures/PngWriter.h"
#include "vocabulary/errors/Exception.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;
constexpr auto escaped = &ScreenContext::escaped;

// Built once, on the first call. The length of the string view leaves out the terminating zero,
// which would otherwise become a sixteenth byte and break the search in findArrayDivider().
const Bytes& CodeScreens::pictureDivider() {
    static const Bytes divider = [] {
        constexpr std::string_view text = "PICTURE_DIVIDER";
        return Bytes(text.begin(), text.end());
    }();
    return divider;
}

// ---- QR codes

OptBytes CodeScreens::generateQRCode(const std::string& text) {
    try {
        QRGenerator generator;
        generator.generate(text, 400);
        // The generator reports its own width and height, and the PNG is written with those and
        // not with the 400 asked for.
        if (const auto& pixels = generator.getRgb()) {
            return PngWriter::write(*pixels, generator.getWidth(), generator.getHeight());
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("generateQRCode: ") + error.what());
    }
    return std::nullopt;
}

// Shows the code as a dialog on the AUTH screen and returns at once; the buttons carry on from
// there. A missing text is treated as an empty one, and when encoding fails the dialog still opens
// with the text and an empty picture.
void CodeScreens::displayQRCode(const Text& qrText, std::function<void()> cancelAction) {
    Log::d(TAG, "displayQRCode");
    if (context_.getLastScreen() == VornCommand::MYVORN) {
        displayReplicaQrCode(qrText, std::move(cancelAction));
        return;
    }
    // Encoded before the GUI lock is taken, so other users of the lock do not wait for the
    // picture.
    const OptBytes png = generateQRCode(qrText.value_or(std::string()));
    context_.setDisplayMode(binding_, DisplayMode::AUTH);
    flow_.setScreen(VornCommand::AUTH);
    {
        // The old dialog, the buttons and the new dialog change under one lock, so nobody who
        // takes it sees new buttons beside old markup. The refresh follows after the lock is
        // released.
        std::lock_guard lock(context_.guiMutex());
        dialogs_.setDialog(std::string());
        context_.renewButtons();
        const auto scan = context_.addButton(context_.res(&VornRes::get_scan), 1, nullptr,
                                    std::string("btn btn-gradient  topbar-text-button"));
        scan->setCommand(VornCommand::SCAN);
        // cancelAction is captured by copy because the parameter is gone by the time of the tap.
        // It runs for Scan as well as for Cancel: either button ends the wait for this code. The
        // scan itself is handed to invokeLater().
        scan->setAction([this, cancelAction] {
            if (cancelAction) {
                cancelAction();
            }
            binding_.invokeLater([this] {
                startScan();
                binding_.refreshResources();
            });
        });
        auto cancel = std::make_shared<HtmlButton>(context_.res(&VornRes::get_cancel), 0, ButtonType::NUMBER,
                                                   "btn btn-outline-gradient  btn-2 ");
        cancel->setAutoRender(false);
        // Without a cancelAction the button gets a callable that does nothing, in place of an
        // empty one.
        cancel->setAction(cancelAction ? cancelAction : [] {});
        context_.keepButton(cancel);
        dialogs_.setDialog(DialogMarkup::dialog(context_.res(&VornRes::get_scan_qr_code), std::nullopt, qrTextMarkup(qrText),
                                       cancel.get(), nullptr, context_.htmlImage(png.value_or(Bytes()), "qr")));
    }
    binding_.refreshResources();
}

std::string CodeScreens::qrTextMarkup(const Text& qrText) {
    // The code's text as well, for an installation that reads it from a copy.
    return "<p class='qr-text' id='qr-text'>" + HtmlText::escape(qrText.value_or(std::string())) + "</p>";
}

// Unlike displayQRCode() this offers no Scan button, and its Cancel leads back to the MYVORN
// screen after the caller's action has run.
void CodeScreens::displayReplicaQrCode(const Text& qrText, std::function<void()> cancelAction) {
    Log::d(TAG, "displayReplicaQrCode");
    const OptBytes png = generateQRCode(qrText.value_or(std::string()));
    context_.setDisplayMode(binding_, DisplayMode::AUTH);
    context_.setScreenType(VornCommand::AUTH);
    // Both displayQRCode() and stopScan() read the last screen to decide whether they belong to
    // MYVORN, so it has to be set here.
    context_.setLastScreen(VornCommand::MYVORN);
    {
        std::lock_guard lock(context_.guiMutex());
        dialogs_.setDialog(std::string());
        context_.renewButtons();
        auto cancel = std::make_shared<HtmlButton>(context_.res(&VornRes::get_cancel), 0, ButtonType::NUMBER,
                                                   "btn btn-outline-gradient  btn-2 ");
        cancel->setAction([this, cancelAction] {
            if (cancelAction) {
                cancelAction();
            }
            flow_.setScreen(VornCommand::MYVORN);
            binding_.refreshResources();
        });
        context_.keepButton(cancel);
        dialogs_.setDialog(DialogMarkup::dialog(context_.res(&VornRes::get_scan_qr_code), std::string(), qrTextMarkup(qrText),
                                       cancel.get(), nullptr, context_.htmlImage(png.value_or(Bytes()), "qr")));
    }
    binding_.refreshResources();
}

void CodeScreens::hideQRCode() {
    Log::d(TAG, "hideQRCode");
    dialogs_.cleanup();
}

void CodeScreens::startScan() {
    Log::d(TAG, "startScan called");
    context_.setDisplayMode(binding_, DisplayMode::DEFAULT);
    flow_.setScreen(VornCommand::SCAN);
    binding_.startScan();
}

void CodeScreens::stopScan() {
    binding_.stopScan();
    flow_.setScreen(context_.getLastScreen() == VornCommand::MYVORN ? VornCommand::MYVORN : VornCommand::MAIN);
    binding_.refreshResources();
}

// Three outcomes: no answer from the dialog leaves the screen as it is, a blank answer goes back
// to MAIN, and anything else goes trimmed to the binding.
void CodeScreens::enterCode() {
    // The dialog escapes its texts itself.
    const auto texts = context_.getVornRes();
    const auto typed = dialogs_.getText(texts ? texts->get_enter_code() : std::nullopt,
                                        texts ? texts->get_enter_code_text() : std::nullopt, Text(std::string()), false);
    // The text of a copied code may come with blanks or a line break around it.
    const auto first = typed ? typed->find_first_not_of(" \t\r\n") : std::string::npos;
    // npos stands for both no answer and an answer of blanks only; the inner test tells them
    // apart.
    if (first == std::string::npos) {
        if (typed) {
            flow_.setScreen(VornCommand::MAIN);
            binding_.refreshResources();
        }
        return;
    }
    // For " AB " the first character kept is at 1 and the last at 2, so the length is 2 - 1 + 1 =
    // 2 and "AB" is passed on. Blanks inside the text stay.
    binding_.takeCode(typed->substr(first, typed->find_last_not_of(" \t\r\n") - first + 1));
}

// The page has no buttons of its own, so those of the earlier screen are cleaned away before the
// markup is returned.
std::string CodeScreens::htmlScanning() {
    flow_.cleanButtons();
    return "<div class='home-template'><div class='home-intro'><div class='home-intro__top'>" +
           context_.res(&VornRes::get_scan_qr_code) + "</div><p class='fs-14'>" +
           context_.res(&VornRes::get_scan_pick_picture) + "</p></div></div>";
}

void CodeScreens::takeCode(const std::string&) { Log::d(TAG, "a typed code with no form to take it"); }

// ---- picture keyboards and stories

bool CodeScreens::htmlPictureBoardStoryFirstRun() {
    // Captures by reference and is handed to runBlocking(), so it must not be kept or called after
    // this method has returned.
    const auto build = [&] {
        // Neither button has an action: a tap answers the dialog. Both sit
        // in the card's row of buttons, styled as buttons. Cancel answers 0,
        // as every dialog's cancel does (Escape takes that one).
        const auto cancel = context_.addMenuButton(context_.res(&VornRes::get_cancel), 0, nullptr,
                                          std::string("btn btn-outline-gradient  btn-2  me-2"));
        cancel->setId(std::string("cancel"));
        const auto next = context_.addButton(context_.res(&VornRes::get_continueKey), 1, nullptr, std::string("btn btn-gradient  btn-2 "));
        next->setId(std::string("create-now"));
        return DialogMarkup::dialog(context_.res(&VornRes::get_pc_create_now), std::nullopt,
                                    context_.res(&VornRes::get_pc_create_now_text), cancel.get(), next.get(), std::nullopt);
    };
    const auto answer = dialogs_.runBlocking("htmlPictureBoardStoryFirstRun", build, false);
    // True for Continue only. Cancel's 0 and a dialog closed from outside both give false.
    return !answer.cancelled && answer.answer == 1;
}

// Asks for the personal code and blocks until the dialog is answered. Mode 1 makes a new code, any
// other mode enters an existing one. While it waits, htmlPersonalCodeDialog() draws the open
// keyboard and addRealChosen() records the taps in it; the result is the finished secret, or none
// when the user gave up or the entry yields nothing.
OptBytes CodeScreens::getPictureBoardStory(PictureBoardModelPort& board, const Text& title, const Text& text,
                                           std::int32_t mode) {
    if (mode == 1 && flow_.lacksPersonalFactor() && !htmlPictureBoardStoryFirstRun()) {
        return std::nullopt;  // closed from outside: the entry ends there
    }
    // Shared with the button actions of the drawn page, which compare it with keyboard_ to find
    // out whether their keyboard is still the open one.
    auto entry = std::make_shared<PictureKeyboardEntry>(PictureKeyboardEntry::of(board, mode == 1));
    // The string returned holds no markup; htmlPersonalCodeDialog() draws the page from the fields
    // set here, so they must all be set before it runs.
    const auto build = [&] {
        setStoryTitle(title);
        setStoryText(text);
        setNewFactor(mode == 1 ? 1 : 0);
        keyboard_ = entry;
        return std::string("/*DIALOG_PF*/");
    };
    const auto result = dialogs_.runBlocking("getPictureBoardStory", build, true);
    {
        std::lock_guard lock(context_.guiMutex());
        // Another call may have opened its own keyboard while this one waited; that one must stay
        // open.
        if (keyboard_ == entry) {
            keyboard_.reset();
        }
        // Now no button action can reach the board any more.
        if (result.cancelled || result.answer != 1) {
            Log::d(TAG, "getPictureBoardStory, returned NULL? true");
            entry->cancel();
            return std::nullopt;
        }
        Log::d(TAG, "getPictureBoardStory, returned NULL? false");
        // An entry that finishes without a secret looks to the caller just like a cancelled
        // dialog.
        const auto secret = entry->finish();
        if (!secret) {
            return std::nullopt;
        }
        return Bytes(secret->data(), secret->data() + secret->size());
    }
}

// Called by setPin() for a keyboard cell. A tap that arrives after the keyboard was closed, or one
// that names no picture, changes nothing and leaves a log line.
void CodeScreens::addRealChosen(std::int32_t answer) {
    std::lock_guard lock(context_.guiMutex());
    if (!keyboard_) {
        Log::d(TAG, "addRealChosen: no keyboard open");
        return;
    }
    try {
        keyboard_->press(answer);
    } catch (const Exception&) {
        Log::d(TAG, "addRealChosen: no such picture");
    }
}

// addRealChosen() takes the GUI lock again on the same thread, so guiMutex() has to be recursive;
// with a plain mutex a keyboard tap would lock against itself.
void CodeScreens::setPin(std::int32_t answer) {
    std::lock_guard lock(context_.guiMutex());
    const auto button = context_.pressedButton(answer, true);
    if (!button) {
        Log::d(TAG, "setPin: no key " + std::to_string(answer));
        return;
    }
    if (button->getType() == ButtonType::KEYBOARD) {
        addRealChosen(button->getAnswer());
        return;
    }
    // The keys made by getReplicaStory() are of type REPLICA and come this way: their values
    // gather in the dialog desk and not in a keyboard entry.
    dialogs_.addByteAnswer(button->getValue());
}

// Draws the open keyboard from its current state and is meant to be called again after each
// change: every call renews the buttons and registers them afresh. Gives an empty string when no
// keyboard is open.
std::string CodeScreens::htmlPersonalCodeDialog() {
    std::lock_guard lock(context_.guiMutex());
    const auto entry = keyboard_;
    if (!entry) {
        return std::string();
    }
    // Has to come before the first button is added, or this call would throw away the buttons it
    // has just registered.
    context_.renewButtons();
    std::string out = "<div class='d-flex align-items-center justify-content-center flex-column p-2 p-md-2 text-center'>";
    // Heading and text are kept as plain text and escaped here, where they enter the markup.
    out += "<h2 class='mb-2'>" + escaped(storyTitle_).value_or(std::string()) + "</h2>";
    out += "<p class='mb-4 ps-2 pe-2 fs-12'>" + escaped(storyText_).value_or(std::string()) + "</p>";
    out += "<div class='d-flex align-items-center justify-content-center mb-2'><div class='code-input' id='pin-box'>";
    // One empty span stands for one marker, so the page shows how many there are and never which
    // pictures. The row stops growing at MAX_MARKERS.
    const std::int32_t markers = std::min(entry->getMarkerCount(), PictureKeyboardEntry::MAX_MARKERS);
    for (std::int32_t i = 0; i < markers; ++i) {
        out += "<span></span>";
    }
    out += "</div>";
    // The lock ends with the inner block, so the refresh is asked for outside it.
    const auto reset = context_.addButton(context_.res(&VornRes::get_reset), -2, [this, entry] {
        {
            std::lock_guard inner(context_.guiMutex());
            // A tap on an outdated page must not reset a keyboard that was opened since, nor one
            // already closed.
            if (keyboard_ != entry) {
                return;
            }
            entry->reset();
        }
        binding_.refreshResources();
    }, std::string(" btn btn-link  ml-3"));
    reset->setId(std::string("reset"));
    out += reset->html();
    // The switch to the other keyboard sits beside Reset: the row of
    // Cancel and Continue below keeps Continue's place while it is hidden,
    // so nothing there moves when it shows.
    if (entry->isSwitchShown()) {
        // The label names the board the switch leads to, not the one now shown.
        const bool toPin = entry->getSwitchTarget() == PictureKeyboardEntry::SwitchTarget::PIN_BOARD;
        const auto select = context_.addButton(toPin ? context_.res(&VornRes::get_lf_pin_kb) : context_.res(&VornRes::get_lf_picture_kb), 3,
                                      [this, entry] {
                                          {
                                              std::lock_guard inner(context_.guiMutex());
                                              // Checked again at the tap, because the entry may
                                              // have changed since this page was drawn.
                                              if (keyboard_ != entry || !entry->isSwitchShown()) {
                                                  return;
                                              }
                                              entry->switchBoard();
                                          }
                                          binding_.refreshResources();
                                      },
                                      std::string(" btn btn-link ml-3"));
        select->setId(std::string("select"));
        out += select->html();
    }
    out += "</div>";
    out += "<div class=''>";
    // Empty slots are skipped. Each key answers with its picture's index and not with its place in
    // the list: picture 7 gets the id "pin-7" and the answer 7 wherever it stands, and that number
    // reaches press() through setPin().
    for (const auto& button : entry->getButtons()) {
        if (button) {
            context_.addPinButton(button->pictureIndex, "pin-" + std::to_string(button->pictureIndex), button->picture,
                         ButtonType::KEYBOARD);
        }
    }
    out += context_.renderPinButtons() + "</div>";
    // Continue keeps its place while hidden: nothing moves when it shows.
    out += "<div class='d-flex justify-content-center keyboard-actions'>";
    // Registered even while hidden; only the class added below differs. It has no action, so a tap
    // answers the waiting dialog with 1, the one value getPictureBoardStory() accepts.
    const auto ok = context_.addButton(context_.res(&VornRes::get_continueKey), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
    ok->setId(std::string("ok"));
    const auto cancel = context_.addButton(context_.res(&VornRes::get_cancel), 0, nullptr,
                                  std::string("btn btn-outline-gradient  btn-1  me-2"));
    cancel->setId(std::string("cancel"));
    if (!entry->isContinueShown()) {
        ok->addCss("hidden");
    }
    out += cancel->html() + ok->html();
    out += "</div></div>";
    return out;
}

// Counts from 0: in "AB" followed by the divider the result is 2. A divider longer than the data
// cannot occur in it and gives -1 at once.
std::int32_t CodeScreens::findArrayDivider(const Bytes& data, const Bytes& divider) {
    if (divider.size() > data.size()) {
        return -1;
    }
    const auto it = std::search(data.begin(), data.end(), divider.begin(), divider.end());
    return it == data.end() ? -1 : static_cast<std::int32_t>(it - data.begin());
}

// Builds a story of four pictures drawn at random from the first sizeA * sizeB ones, each followed
// by the divider. htmlWaitingReplicaDialog() takes the result apart again.
OptBytes CodeScreens::createReplicaStory(std::int32_t sizeA, std::int32_t sizeB,
                                             const std::vector<OptBytes>& pictures) {
    // Multiplied in 64 bits: 65536 * 65536 would not fit into 32 bits and could slip past the
    // comparison below.
    const std::int64_t cells = static_cast<std::int64_t>(sizeA) * sizeB;
    // Each side is tested by itself because two negative sizes give a positive product: -2 * -2 is
    // 4. After this check there is at least one cell to draw from, and every index drawn lies
    // inside the list.
    if (sizeA <= 0 || sizeB <= 0 || cells > static_cast<std::int64_t>(pictures.size())) {
        Log::d(TAG, "createReplicaStory: the keyboard is larger than its pictures");
        return std::nullopt;
    }
    Bytes story;
    for (int i = 0; i < 4; ++i) {
        // Each draw is independent, so the same picture can come up more than once.
        const auto& picture = pictures[VornCryptoServices::uniformBelow(static_cast<std::uint64_t>(cells))];
        // A missing picture adds no bytes, but its divider is still written, so a story has four
        // dividers in any case.
        if (picture) {
            story.insert(story.end(), picture->begin(), picture->end());
        }
        story.insert(story.end(), pictureDivider().begin(), pictureDivider().end());
    }
    return story;
}

// Shows the story's pictures in their order, with Continue and Cancel, and returns without
// waiting. A missing story gives an empty row.
void CodeScreens::htmlWaitingReplicaDialog(const OptBytes& story, VornScreenPort& workflow) {
    Log::d(TAG, "htmlWaitingReplicaDialog(String text)");
    context_.setScreenType(VornCommand::AUTH);
    {
        std::lock_guard lock(context_.guiMutex());
        dialogs_.setDialog(std::string());
        context_.renewButtons();
        std::string out = "<div class='home-intro__top'>Enter this code to your new device in the same order.</div>";
        out += "<div class='d-flex align-items-center justify-content-center mb-5 p-4 text-center'>";
        // A working copy, shortened from the front until nothing is left.
        Bytes rest = story.value_or(Bytes());
        while (!rest.empty()) {
            // For picture A, divider, picture B, divider: the first pass draws A and removes it
            // with its divider, the second does the same for B, and then the rest is empty. The
            // closing divider therefore adds no extra picture.
            const std::int32_t at = findArrayDivider(rest, pictureDivider());
            // Bytes after the last divider are drawn as one final picture; without the break the
            // loop would never end.
            if (at < 0) {
                out += context_.htmlImage(rest, "code-item me-1");
                break;
            }
            out += context_.htmlImage(Bytes(rest.begin(), rest.begin() + at), "code-item me-1");
            rest.erase(rest.begin(), rest.begin() + at + static_cast<std::ptrdiff_t>(pictureDivider().size()));
        }
        out += "</div>";
        const auto ok = context_.addButton(context_.res(&VornRes::get_continueKey), 1, nullptr, std::string("btn btn-gradient  btn-2  "));
        ok->setId(std::string("ok"));
        // The cancel action keeps this pointer, so the workflow must live at least as long as the
        // button can be tapped.
        VornScreenPort* flow = &workflow;
        const auto cancel = context_.addButton(context_.res(&VornRes::get_cancel), 0, [this, flow] {
            dialogs_.setDialog(std::nullopt);
            flow->setRecallConfirmReplica(true);
            context_.setScreenType(VornCommand::BACKUP);
        }, std::string("btn btn-outline-gradient  btn-2  me-2"));
        cancel->setId(std::string("cancel"));
        out += "<div class='d-flex justify-content-center'>" + cancel->html() + ok->html() + "</div>";
        dialogs_.setDialog(out);
    }
    binding_.refreshResources();
}

// Blocks until the dialog is answered. Each tap goes through setPin() into the desk's byte answer,
// which is returned on Continue alone; Cancel or a dialog closed from outside gives none.
OptBytes CodeScreens::getReplicaStory(const std::vector<OptBytes>& pictures) {
    const auto build = [&] {
        setStoryTitle(context_.getVornRes() ? context_.getVornRes()->get_replica_title() : std::nullopt);
        for (std::size_t n = 0; n < pictures.size(); ++n) {
            // Key n answers n and has the id "pin-n". The keys are added once for the whole
            // dialog, not at each drawing as in htmlPersonalCodeDialog().
            context_.addPinButton(static_cast<std::int32_t>(n), "pin-" + std::to_string(n), pictures[n], ButtonType::REPLICA);
        }
        return std::string("/*DIALOG_REPLICA*/");
    };
    const auto result = dialogs_.runBlocking("getReplicaStory", build, false);
    if (result.cancelled || result.answer != 1) {
        return std::nullopt;
    }
    return result.byteResponse;
}

std::string CodeScreens::htmlReplica() {
    std::lock_guard lock(context_.guiMutex());
    // Clears the page's buttons but not the picture keys: getReplicaStory() added those once, and
    // renderPinButtons() below has to draw them each time.
    context_.clearPageButtons();
    std::string out = "<div class='home-intro__top'>" + escaped(storyTitle_).value_or(std::string()) + "</div>";
    out += "<div class='d-flex align-items-center justify-content-center flex-column p-2 p-md-2 text-center'>";
    out += "<div class='d-flex align-items-center justify-content-center mb-2'><div class='code-input' id='pin-box'>";
    // One marker for each answer tapped so far, up to MAX_MARKERS.
    const std::int32_t markers = std::min(dialogs_.getByteResponseCount(), PictureKeyboardEntry::MAX_MARKERS);
    for (std::int32_t i = 0; i < markers; ++i) {
        out += "<span></span>";
    }
    out += "</div>";
    // Empties the byte answer, so the markers drawn from its count vanish with the refresh while
    // the picture keys stay.
    const auto reset = context_.addButton(context_.res(&VornRes::get_reset), -2, [this] {
        dialogs_.resetByteResponse();
        binding_.refreshResources();
    }, std::string(" btn btn-link  ml-3"));
    reset->setId(std::string("reset"));
    out += reset->html() + "</div>";
    out += "<div class=''>" + context_.renderPinButtons() + "</div>";
    out += "<div class='d-flex justify-content-center'>";
    const auto ok = context_.addButton(context_.res(&VornRes::get_continueKey), 1, nullptr, std::string("btn btn-gradient  btn-1  me-2"));
    ok->setId(std::string("ok"));
    const auto cancel = context_.addButton(context_.res(&VornRes::get_cancel), 0, nullptr,
                                  std::string("btn btn-outline-gradient  btn-1  me-2"));
    cancel->setId(std::string("cancel"));
    out += cancel->html() + ok->html() + "</div></div>";
    return out;
}

// ---- the story shown

std::optional<std::string> CodeScreens::getStoryTitle() const {
    // Returns a copy made under the lock; a reference would be read after the lock is released,
    // while a setter may be changing the text.
    std::lock_guard lock(context_.guiMutex());
    return storyTitle_;
}

void CodeScreens::setStoryTitle(std::optional<std::string> title) {
    std::lock_guard lock(context_.guiMutex());
    storyTitle_ = std::move(title);
}

std::optional<std::string> CodeScreens::getStoryText() const {
    std::lock_guard lock(context_.guiMutex());
    return storyText_;
}

void CodeScreens::setStoryText(std::optional<std::string> text) {
    std::lock_guard lock(context_.guiMutex());
    storyText_ = std::move(text);
}

}  // namespace vorn
