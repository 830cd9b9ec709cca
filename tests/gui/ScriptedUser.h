#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "PageDom.h"
#include "gui/views/HeadlessWebHost.h"

namespace vorn::test {

// A user in front of the control view of a headless host: reads the page it
// shows (with an HTML5 parser) and taps elements by id or by text, handing
// their link, or the address their handler gives callVorn, to the view's
// navigation decision as an engine does for a click. Waits are bounded and
// end on the next page, never on a pause.
class ScriptedUser {
public:
    explicit ScriptedUser(HeadlessWebHost& host, std::chrono::milliseconds limit = std::chrono::seconds(30))
        : host_(host), limit_(limit) {}

    // The page the control view shows now ("" before the first).
    std::string html();
    PageDom dom() { return PageDom(html()); }
    // Waits until the shown page passes the check; false when it never does.
    // An attribute, resp. the text, of the element of that id on the shown page.
    std::optional<std::string> attribute(const std::string& id, const std::string& name);
    std::optional<std::string> textOf(const std::string& id);
    bool waitFor(const std::function<bool(const PageDom&)>& check);
    bool waitForId(const std::string& id);
    bool waitForText(const std::string& text);

    // From now on only a page shown later counts for the waits (a tap marks too).
    void mark();
    // A navigation of the control view, as a tap on a link to `url`.
    void tapUrl(const std::string& url);
    // False when the page has no such element or it leads nowhere.
    bool tapId(const std::string& id);
    // The first element with a link whose whole text (blanks trimmed) is `text`.
    bool tapText(const std::string& text);
    // Types into the page's text field and sends it, as the page script does.
    void sendText(const std::string& text);

    // Where a tap on the element goes: its href, else the address in a
    // callVorn("...") of its onclick.
    static std::optional<std::string> linkOf(const PageDom::Element& element);

private:
    void tap(const std::string& url);

    HeadlessWebHost& host_;
    std::chrono::milliseconds limit_;
    std::size_t since_ = 0;
};

}  // namespace vorn::test
