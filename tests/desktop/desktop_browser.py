#!/usr/bin/env python3
"""The desktop program's browser as a user meets it: tabs that keep their
own pages, typed addresses that fail with a page saying why, views that
follow the window, tabs that come back after a new start and every control
by keyboard. One case per run; real clicks and keys through xdotool, what
the window shows read through the program's test hook (--test-page).
"""
import argparse
import json
import os
import re
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_test as dt  # noqa: E402

check = dt.check
Failure = dt.Failure
wait_until = dt.wait_until


def probe(session):
    """What the window shows: the control page (text, bar, controls, the
    focused control), the shown content view's page, the tabs and sizes."""
    try:
        with open(session.path("page.txt")) as f:
            lines = dict(line.rstrip("\n").split(": ", 1) for line in f if ": " in line)
    except FileNotFoundError:
        return None
    try:
        page = json.loads(lines.get("page", "null"))
        if isinstance(page, str):
            page = json.loads(page)
        shown = json.loads(lines.get("shown", "null"))
        if isinstance(shown, str):
            shown = json.loads(shown)
        tabs = json.loads(lines.get("tabs", "[]"))
    except ValueError:
        return None
    if not isinstance(page, dict):
        return None
    page["content"] = lines.get("content", "")
    page["shown"] = shown or {}
    page["tabs"] = tabs
    page["window"] = lines.get("window", "")
    page["allocated"] = lines.get("allocated", "")
    page["progress"] = lines.get("progress", "")
    return page


def seen(session):
    return probe(session) or {"text": "", "controls": [], "tabs": [], "shown": {}, "bar": []}


class Browser:
    """The program on a fresh store with its server, driven by clicks and keys."""

    def __init__(self, session, server=None, setup=True, extra=(), env=None):
        self.session = session
        self.server = server or dt.RefServer(session)
        if env:
            session.env.update(env)
        script = dt.answer_script(session)
        self.process = session.start_primary(["--ca-file", self.server.ca, "--test-script", script,
                                              "--test-page", session.path("page.txt"), *extra])
        self.window = str(dt.viewable_windows(session, self.process, 30, "the program's window")[0])
        if setup:
            self.init()

    def init(self):
        """An init with the server's set-up commands: tab 1 on "Signed in"."""
        count = len(self.session.statuses()) + 1
        dt.hand_over(self.session, self.server.control("POST", "/control/launch?op=init&scheme=https")["launch"])
        wait_until(lambda: len(self.session.statuses()) >= count, 60, "the init")
        check(self.session.statuses()[-1] == "status: OK", "the init: " + self.session.results())
        self.wait_page("Signed in")

    def url(self, path, https=True):
        if https:
            return "https://127.0.0.1:%d%s" % (self.server.https, path)
        return "http://127.0.0.1:%d%s" % (self.server.http, path)

    def now(self):
        return seen(self.session)

    def wait(self, predicate, what, seconds=30):
        try:
            wait_until(lambda: predicate(self.now()), seconds, what)
        except Failure:
            keep = os.environ.get("VORN_KEEP_LOG")
            if keep:
                with open(keep, "w") as out:
                    out.write(self.session.log_text())
            raise Failure("timed out waiting for %s; the window shows %s\n%s" % (
                what, json.dumps(self.now())[:3000], self.session.log_text()[-3000:]))

    def wait_page(self, title):
        """The shown content view holds a page of that title, and its load is over."""
        self.wait(lambda p: p["shown"].get("title") == title and p["progress"] == "hidden",
                  "the page %r in the content view" % title)

    def control(self, match, what):
        """The first control of the control page that `match` accepts."""
        found = []

        def there(page):
            found[:] = [c for c in page.get("controls", []) if match(c)]
            return bool(found)
        self.wait(there, what)
        return found[0]

    def settle(self):
        """Until the control page has stopped changing: a click while a new
        page of it comes would land on the one that leaves."""
        last = None
        same = 0
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            page = self.now()
            now = (page.get("text"), json.dumps(page.get("controls")), page.get("progress"))
            same = same + 1 if now == last and page.get("progress") == "hidden" else 0
            if same >= 2:
                return
            last = now
            time.sleep(0.5)

    def click(self, match, what):
        self.settle()
        spot = self.control(match, what)
        self.session.run(["xdotool", "mousemove", "--window", self.window, str(int(spot["x"])), str(int(spot["y"])),
                          "click", "1"])
        return spot

    def click_tab(self, index):
        self.settle()

        def tab(control):
            return "tabsbar__tab" in control["cls"]
        self.control(lambda c: len([t for t in self.now()["controls"] if tab(t)]) > index, "tab %d" % (index + 1))
        spot = [c for c in self.now()["controls"] if tab(c)][index]
        self.session.run(["xdotool", "mousemove", "--window", self.window, str(int(spot["x"] - spot["w"] / 4)),
                          str(int(spot["y"])), "click", "1"])

    def add_tab(self):
        count = len(self.now()["tabs"])
        self.click(lambda c: "ADD_BROWSER_TAB" in c["call"], "the add-tab button")
        self.wait(lambda p: len(p["tabs"]) == count + 1 and p["tabs"][-1]["current"], "a new current tab")

    def type_address(self, text, enter=True):
        self.settle()
        field = self.control(lambda c: c["id"] == "vorn-search", "the address field")
        self.session.run(["xdotool", "mousemove", "--window", self.window, str(int(field["x"])), str(int(field["y"])),
                          "click", "1"])
        self.wait(lambda p: (p.get("search") or {}).get("focused"), "the address field's focus")
        self.keys("ctrl+a")
        self.session.run(["xdotool", "type", "--delay", "12", text])
        if enter:
            self.keys("Return")

    def keys(self, *names):
        self.session.run(["xdotool", "key", "--clearmodifiers", *names])

    def focus_window(self):
        self.session.run(["xdotool", "windowfocus", "--sync", self.window])

    def current_tab(self):
        tabs = [t for t in self.now()["tabs"] if t["current"]]
        return tabs[0] if tabs else {}

    def labels(self):
        return [c["text"] for c in self.now()["controls"] if "tabsbar__tab" in c["cls"]]

    def wait_labels(self, labels):
        self.wait(lambda p: [c["text"] for c in p.get("controls", []) if "tabsbar__tab" in c["cls"]] == labels,
                  "the tabs labelled %s" % labels)

    def bar_address(self):
        return (self.now().get("search") or {}).get("value")

    def stop(self):
        self.process.send_signal(15)
        check(self.process.wait(60) == 0, "the program did not end well:\n" + self.session.log_text()[-3000:])


def shot(session, name):
    if session.args.shots:
        os.makedirs(session.args.shots, exist_ok=True)
        path = os.path.join(session.args.shots, name + ".png")
        time.sleep(0.5)
        dt.screenshot(path)
        session.args.tell("screenshot: " + path)


def history_entries(session):
    """The entries of the browsing history, as stored (KSON records)."""
    path = os.path.join(session.store, "Boomarks.dat")
    if not os.path.exists(path):
        return []
    text = open(path, encoding="utf-8", errors="replace").read()
    start = text.find("history")
    return re.findall(r'\{[^{}]*url="[^"]*"[^{}]*\}', text[start:] if start >= 0 else "")


def history_urls(session):
    return [re.search(r'url="([^"]*)"', entry).group(1) for entry in history_entries(session)]


# ---- DesktopTabs

def case_two_tabs(session):
    """Two tabs keep their pages, back and forward lists and titles across
    selections; a page opened in one changes no other tab's label; the bar
    always shows the shown page's address; closing one leaves the other."""
    b = Browser(session)
    signed_in = b.url("/signed-in")
    b.add_tab()
    b.click(lambda c: c["text"] == "Reference portal" and "tabsbar" not in c["cls"], "the workspace app")
    b.wait_page("Reference portal")
    b.wait_labels(["Signed in", "Reference portal"])
    # A second page in tab 2, then back: forward is offered there and only there.
    b.type_address(b.url("/control/page"))
    b.wait_page("Reference shop")
    b.wait_labels(["Signed in", "Reference shop"])
    b.click(lambda c: "BROWSER_BACK" in c["call"], "the back button")
    b.wait_page("Reference portal")
    b.wait(lambda p: p["bar"][1], "forward offered after back")
    shot(session, "tabs-two-tab2")
    for round in range(2):
        b.click_tab(0)
        b.wait_page("Signed in")
        b.wait(lambda p: (p.get("search") or {}).get("value") == signed_in, "the bar on tab 1's address")
        check(not b.now()["bar"][1], "tab 1 offers forward: %s" % b.now()["bar"])
        b.wait_labels(["Signed in", "Reference portal"])
        if round == 0:
            shot(session, "tabs-two-tab1")
        b.click_tab(1)
        b.wait_page("Reference portal")
        b.wait(lambda p: (p.get("search") or {}).get("value") == b.url("/portal"), "the bar on tab 2's address")
        b.wait(lambda p: p["bar"][1], "tab 2 still offers forward")
    b.click(lambda c: "BROWSER_FORWARD" in c["call"], "the forward button")
    b.wait_page("Reference shop")
    # Closing tab 2 leaves tab 1 with its page.
    b.click(lambda c: "CLOSE_BROWSER_TAB&VALUE=2" in c["call"], "tab 2's close button")
    b.wait(lambda p: [t["key"] for t in p["tabs"]] == ["1"], "one tab left")
    b.wait_page("Signed in")
    b.wait_labels(["Signed in"])
    b.stop()


def case_three_tabs(session):
    """Three tabs keep their pages; the guide and the licences open in the tab
    that asked; a failed load in tab 2 shows its error page there while tab 1
    keeps its page."""
    b = Browser(session)
    b.add_tab()
    b.type_address(b.url("/portal"))
    b.wait_page("Reference portal")
    b.add_tab()
    # The guide from the settings, in tab 3.
    b.click(lambda c: "command=SETTINGS" in c["call"], "the menu button")
    b.click(lambda c: c["text"] == "Guide", "the guide in the settings")
    b.wait(lambda p: "Vorn" in p["shown"].get("title", "") or "Guide" in p["shown"].get("title", ""), "the guide")
    guide = b.now()["shown"]["title"]
    check([t["current"] for t in b.now()["tabs"]] == [False, False, True], "the guide left its tab: %s" % b.now()["tabs"])
    check(b.labels()[:2] == ["Signed in", "Reference portal"], "the other labels: %s" % b.labels())
    shot(session, "tabs-three-guide")
    for index, title in ((0, "Signed in"), (1, "Reference portal"), (2, guide)):
        b.click_tab(index)
        b.wait(lambda p: p["shown"].get("title") == title, "tab %d's page %r" % (index + 1, title))
    # The licences from tab 1 open in tab 1.
    b.click_tab(0)
    b.wait_page("Signed in")
    b.click(lambda c: "command=SETTINGS" in c["call"], "the menu button")
    b.click(lambda c: "licen" in c["call"].lower() and c["tag"] == "A" and "app-nav-section__link" not in c["cls"],
            "the licences in the settings")
    b.wait(lambda p: p["shown"].get("title") not in ("Signed in", None, ""), "the licences in tab 1")
    licences = b.now()["shown"]["title"]
    check(b.current_tab().get("key") == "1", "the licences opened elsewhere: %s" % b.now()["tabs"])
    b.click_tab(2)
    b.wait(lambda p: p["shown"].get("title") == guide, "tab 3 still on the guide")
    # A failed load in tab 2: its error page there, tab 1 keeps its licences.
    b.click_tab(1)
    b.wait_page("Reference portal")
    b.type_address("nosuchhost.invalid")
    b.wait(lambda p: "nosuchhost.invalid" in p["shown"].get("text", "") and p["shown"].get("title") ==
           "This page could not be shown", "tab 2's error page")
    # The bar is a page of its own, drawn in turn after the failure's.
    b.wait(lambda p: (p.get("search") or {}).get("value") == "https://nosuchhost.invalid", "the bar after the failure")
    shot(session, "tabs-three-error")
    b.click_tab(0)
    b.wait(lambda p: p["shown"].get("title") == licences, "tab 1 still on the licences")
    b.click_tab(1)
    b.wait(lambda p: p["shown"].get("title") == "This page could not be shown", "tab 2 still on its error page")
    # The bar is drawn again after the tab's view is shown.
    b.wait(lambda p: (p.get("search") or {}).get("value") == "https://nosuchhost.invalid", "the bar on tab 2's address")
    b.stop()


# ---- DesktopTypedAddress

class SilentServer:
    """Takes connections on loopback and never answers."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(8)
        self.port = self.socket.getsockname()[1]
        self.held = []
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            self.held.append(connection)

    def close(self):
        self.socket.close()
        for connection in self.held:
            connection.close()


def free_port():
    probe_socket = socket.socket()
    probe_socket.bind(("127.0.0.1", 0))
    port = probe_socket.getsockname()[1]
    probe_socket.close()
    return port


def case_failures(session):
    """Unknown host, refused port, untrusted certificate and time-out each
    show an error page of their own naming the host, the address stays in
    the bar and History does not change."""
    silent = SilentServer()
    session.closers.append(silent.close)
    # A second server whose authority the program was not given.
    other = session.path("other")
    os.makedirs(other)
    stranger_args = argparse.Namespace(**vars(session.args))
    stranger_session = dt.Session(stranger_args)
    session.closers.append(stranger_session.close)
    stranger = dt.RefServer(stranger_session)
    b = Browser(session, env={"VORN_TEST_LOAD_TIMEOUT_MS": "4000"})
    # The first page's visit is written a little after it loaded.
    wait_until(lambda: b.url("/signed-in") in history_urls(session), 30, "the first page in History")
    before = history_urls(session)
    refused = free_port()
    cases = [
        ("unknown host", "nosuchhost.invalid", "https://nosuchhost.invalid", "nosuchhost.invalid", "could be found"),
        ("refused port", "127.0.0.1:%d/refused" % refused, "https://127.0.0.1:%d/refused" % refused, "127.0.0.1",
         "refused the connection"),
        ("untrusted certificate", "https://127.0.0.1:%d/portal" % stranger.https,
         "https://127.0.0.1:%d/portal" % stranger.https, "127.0.0.1", "is not trusted"),
        ("time-out", "http://127.0.0.1:%d/slow" % silent.port, "http://127.0.0.1:%d/slow" % silent.port,
         "127.0.0.1", "did not answer in time"),
    ]
    texts = []
    for name, typed, address, host, words in cases:
        b.type_address(typed)
        b.wait(lambda p: words in p["shown"].get("text", "") and p["progress"] == "hidden",
               "the error page of the %s" % name, 60)
        page = b.now()["shown"]
        check(host in page["text"], "the %s's page names no host: %r" % (name, page["text"]))
        b.wait(lambda p: (p.get("search") or {}).get("value") == address, "the address in the bar after the " + name)
        check(b.current_tab().get("url") == address, "the tab after the %s: %s" % (name, b.current_tab()))
        texts.append(page["text"])
        shot(session, "typed-" + name.replace(" ", "-"))
        session.args.tell("%s: %s" % (name, page["text"].splitlines()[2] if len(page["text"].splitlines()) > 2 else page))
    check(len(set(texts)) == len(texts), "two failures read alike: %s" % texts)
    # The session's history file is written after a change: give it the time of one write.
    b.type_address(b.url("/control/page"))
    b.wait_page("Reference shop")
    wait_until(lambda: b.url("/control/page") in history_urls(session), 30, "the loaded page in History")
    after = history_urls(session)
    for _, _, address, _, _ in cases:
        check(not any(address.rstrip("/") in url for url in after), "History holds a failure: %s" % after)
    check(set(after) - set(before) == {b.url("/control/page")}, "History gained %s" % (set(after) - set(before)))
    # Its title follows the page's, written a little later.
    try:
        wait_until(lambda: any(b.url("/control/page") in e and 'description="Reference shop"' in e
                               for e in history_entries(session)), 30, "the loaded page's title in History")
    except Failure:
        raise Failure("the loaded page's entry: %s" % [e for e in history_entries(session) if "/control/page" in e])
    # A page typed runs that failed with an untrusted server: the run says so, not "unreachable".
    b.stop()


def case_history(session):
    """Pages that loaded enter History with their titles, each visit once."""
    b = Browser(session)
    for _ in range(3):
        b.add_tab()
        b.click(lambda c: c["text"] == "Reference portal" and "tabsbar" not in c["cls"], "the workspace app")
        b.wait_page("Reference portal")
    b.wait_labels(["Signed in", "Reference portal", "Reference portal", "Reference portal"])
    wait_until(lambda: any(b.url("/portal") in e and 'description="Reference portal"' in e
                           for e in history_entries(session)), 30, "the portal in History with its title")
    check(history_urls(session).count(b.url("/portal")) == 1, "the portal more than once: %s" % history_urls(session))
    # The search panel lists it under History by its title.
    b.click_tab(0)
    b.wait_page("Signed in")
    b.type_address("portal", enter=False)
    b.wait(lambda p: "History" in p["text"] and p["text"].count("Reference portal") >= 2,
           "the portal in the search panel's History")
    shot(session, "history-search-panel")
    b.stop()


# ---- DesktopResize

def send_wm_state(window, add, first, second):
    """Asks the window manager to change the window's state (_NET_WM_STATE)."""
    dt.send_client_message(int(window), b"_NET_WM_STATE", [1 if add else 0, first, second, 1], to_root=True)


class WindowManager:
    """A window manager on the test's display, for as long as the case runs."""

    def __init__(self, session):
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=session.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        session.processes.append(self.process)
        time.sleep(1.0)
        check(self.process.poll() is None, "the window manager did not start")


def case_sizes(session):
    """At 480x560, 1100x740, 1280x800 and maximised the shown content view's
    page is as wide as the window, with no overflow to the side; the control
    view spans the window too."""
    WindowManager(session)
    b = Browser(session)
    b.add_tab()
    b.type_address(b.url("/portal"))
    b.wait_page("Reference portal")

    def fits(width, height=None):
        def test(page):
            shown = page["shown"]
            allocated = page["allocated"].split("x")
            return (shown.get("width") == width and shown.get("scrollWidth") == width and
                    page.get("width") == width and page.get("scrollWidth") == width and
                    int(allocated[0]) == width and (height is None or int(allocated[1]) == height))
        return test
    for width, height in ((480, 560), (1100, 740), (1280, 800)):
        session.run(["xdotool", "windowsize", b.window, str(width), str(height)])
        b.wait(fits(width), "the views at %dx%d" % (width, height))
        shot(session, "resize-%dx%d" % (width, height))
    send_wm_state(b.window, True, b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ")
    b.wait(lambda p: int(p["allocated"].split("x")[0]) >= 1270, "the maximised window")
    width = int(b.now()["allocated"].split("x")[0])
    b.wait(fits(width), "the views maximised (%d wide)" % width)
    shot(session, "resize-maximised")
    send_wm_state(b.window, False, b"_NET_WM_STATE_MAXIMIZED_VERT", b"_NET_WM_STATE_MAXIMIZED_HORZ")
    session.run(["xdotool", "windowsize", b.window, "1100", "740"])
    b.wait(fits(1100), "the views back at 1100x740")
    b.stop()


def case_settings_resize(session):
    """A settings page opened in a narrow window, where it takes the list's
    place, stays open after a resize to the wide layout, its item marked in
    the list beside it."""
    WindowManager(session)
    b = Browser(session)

    def marked(page):
        """The items of the settings' list shown marked."""
        return [c["text"] for c in page.get("controls", []) if "showSettings(" in c["call"] and
                "active" in c["cls"].split()]
    session.run(["xdotool", "windowsize", b.window, "480", "560"])
    b.wait(lambda p: int(p["allocated"].split("x")[0]) == 480, "the narrow window")
    b.click(lambda c: "command=SETTINGS" in c["call"], "the menu button")
    b.click(lambda c: c["text"] == "Servers" and "showSettings(6" in c["call"], "the Servers item")
    servers = "The servers that hold an identity of yours."
    b.wait(lambda p: servers in p["text"] and not marked(p), "the Servers page in place of the list")
    shot(session, "settings-servers-narrow")
    session.run(["xdotool", "windowsize", b.window, "1280", "800"])

    def wide(page):
        return int(page["allocated"].split("x")[0]) == 1280 and servers in page["text"] and marked(page) == ["Servers"]
    b.wait(wide, "the Servers page beside the list, its item marked")
    shot(session, "settings-servers-wide")
    b.stop()



# ---- DesktopResize: the bar stays over every page

def resize(b, width, height):
    b.session.run(["xdotool", "windowsize", b.window, str(width), str(height)])
    b.wait(lambda p: p["allocated"] == "%dx%d" % (width, height) and p.get("height") and
           p["width"] == width, "the window at %dx%d" % (width, height))


def in_view(page, control):
    """The control lies whole in the view, below the bar."""
    bar = page.get("barBox") or {"bottom": 0}
    return (control["y"] - control["h"] / 2 >= bar["bottom"] - 0.5 and
            control["y"] + control["h"] / 2 <= page["height"] + 0.5)


def scroll_both_ways(b, what):
    """The page scrolled down by the wheel and by keys, then back up: the
    bar keeps its place throughout. Answers how far each step scrolled it."""
    bar = b.now()["barBox"]
    middle = str(int(b.now()["width"] / 2))
    lower = str(int((bar["bottom"] + b.now()["height"]) / 2))
    wheel = ["xdotool", "mousemove", "--window", b.window, middle, lower, "click", "--repeat"]
    steps = [("wheel down", wheel + ["3", "5"]), ("Home", ["xdotool", "key", "--clearmodifiers", "Home"]),
             ("Page_Down", ["xdotool", "key", "--clearmodifiers", "Page_Down"]),
             ("End", ["xdotool", "key", "--clearmodifiers", "End"]), ("wheel up", wheel + ["30", "4"])]
    scrolled = {}
    for how, command in steps:
        b.session.run(command)
        b.settle()
        page = b.now()
        scrolled[how] = page["scrollY"]
        check(page["barBox"] == bar, "%s: the bar moved with %s: %s, was %s" % (what, how, page["barBox"], bar))
    return scrolled


def case_qr_page(session):
    """A link's code at 480x560 and at 1280x800: the whole page fits under
    the bar, its Cancel in view without scrolling; the wheel and the keys
    move neither the bar nor the page; Cancel ends the run, by a click in
    the narrow window and by Tab and Enter in the wide one. The entry for a
    typed code fits as well, its Back leading out."""
    WindowManager(session)
    b = Browser(session)
    b.focus_window()
    for width, height, by_keys in ((480, 560, False), (1280, 800, True)):
        what = "the code at %dx%d" % (width, height)
        resize(b, width, height)
        runs = len(session.statuses())
        dt.hand_over(session, b.server.control("POST", "/control/launch?op=link&scheme=https")["launch"])
        b.wait(lambda p: "localLink" in p["text"] and any(c["text"] == "Cancel" for c in p["controls"]), what, 60)
        b.settle()
        shot(session, "qr-%dx%d" % (width, height))
        page = b.now()
        cancel = [c for c in page["controls"] if c["text"] == "Cancel"][0]
        check(in_view(page, cancel), "%s: Cancel out of view: %s in %s" % (what, cancel, page["height"]))
        check(page["scrollHeight"] <= page["height"], "%s: the page is taller than its view: %d over %d" % (
            what, page["scrollHeight"], page["height"]))
        scrolled = scroll_both_ways(b, what)
        check(not any(scrolled.values()), "%s: a page that fits scrolled: %s" % (what, scrolled))
        if by_keys:
            tab_to(b, lambda f: f["text"] == "Cancel", "the code's Cancel")
            check(in_view(b.now(), b.now()["focus"]), "%s: the focused Cancel out of view: %s" % (what, b.now()["focus"]))
            b.keys("Return")
        else:
            b.click(lambda c: c["text"] == "Cancel", "the code's Cancel")
        b.wait(lambda p: "localLink" not in p["text"], "the code gone after its Cancel (%s)" % what)
        wait_until(lambda: len(session.statuses()) > runs, 60, "the link's end after its Cancel")
        shot(session, "qr-cancelled-%dx%d" % (width, height))
        # The other side's entry for the code's text: its field, OK and way back in view.
        b.click(lambda c: c["text"] == "Done", "the result's Done")
        # Done leads to where the run started: the settings, once the entry's Back led there.
        b.settle()
        if not any(c["command"] == "ENTER_CODE" for c in b.now()["controls"]):
            b.click(lambda c: "command=SETTINGS" in c["call"], "the menu button")
        b.click(lambda c: c["command"] == "ENTER_CODE", "the entry for a typed code")
        b.wait(lambda p: any(c["id"] == "vorn-text-input" for c in p["controls"]), "the code's field")
        b.settle()
        shot(session, "enter-code-%dx%d" % (width, height))
        page = b.now()
        for name in ("vorn-text-input", "OK", "Back"):
            control = [c for c in page["controls"] if name in (c["id"], c["text"])]
            check(control and in_view(page, control[0]), "%s: %s out of view: %s" % (what, name, control))
        check(page["scrollHeight"] <= page["height"], "%s: the code's entry is taller than its view" % what)
        b.click(lambda c: c["text"] == "Back", "the entry's Back")
        b.wait(lambda p: not any(c["id"] == "vorn-text-input" for c in p["controls"]), "the entry left by Back")
    b.stop()


def case_scrolling(session):
    """At 480x560 a page taller than the window scrolls under the bar, by
    the wheel and by keys, and Tab brings each control into view below the
    bar, the bar where it was."""
    WindowManager(session)
    b = Browser(session)
    b.focus_window()
    resize(b, 480, 560)
    b.click(lambda c: "command=SETTINGS" in c["call"], "the menu button")
    b.wait(lambda p: "Guide" in p["text"], "the settings' list")
    b.settle()
    page = b.now()
    check(page["scrollHeight"] > page["height"], "the settings' list fits at 480x560 (%d): nothing to scroll" %
          page["scrollHeight"])
    shot(session, "scrolling-top")
    bottom = page["scrollHeight"] - page["height"]
    scrolled = scroll_both_ways(b, "the settings' list")
    check(scrolled["wheel down"] > 0 and scrolled["Home"] == 0 and scrolled["Page_Down"] > 0 and
          scrolled["End"] == bottom and scrolled["wheel up"] == 0,
          "the settings' list did not scroll as asked (its end at %d): %s" % (bottom, scrolled))
    bar = b.now()["barBox"]
    # From the page's end, every stop of Tab lies in view: in the bar, or on
    # the page below it, which scrolls back for the controls at its top.
    b.keys("End")
    b.wait(lambda p: p["scrollY"] == bottom, "the settings' list at its end")
    shot(session, "scrolling-end")
    seen = []
    for _ in range(40):
        next_stop(b)
        page = b.now()
        focus = page.get("focus") or {}
        if not focus:
            continue
        check(page["barBox"] == bar, "the bar moved when Tab reached %s: %s" % (focus, page["barBox"]))
        check(focus["inBar"] or in_view(page, focus), "the focused %s out of view under the bar %s" % (focus, bar))
        if page["scrollY"] < bottom and all(y == bottom for y in seen):
            shot(session, "scrolling-tab-back")
        seen.append(page["scrollY"])
    check(min(seen) < bottom, "Tab never scrolled the page back: %s" % seen)
    shot(session, "scrolling-after-tab")
    b.stop()


# ---- DesktopRestore

def case_restore(session):
    """Two tabs, the window closed: the next start opens both, on their pages,
    with the second current again."""
    b = Browser(session)
    b.add_tab()
    b.type_address(b.url("/portal"))
    b.wait_page("Reference portal")
    wait_until(lambda: os.path.exists(os.path.join(session.store, "Sessions.dat")) and
               "/portal" in open(os.path.join(session.store, "Sessions.dat")).read(), 30, "the saved tabs")
    dt.close_window(int(b.window))
    check(b.process.wait(30) == 0, "closing the window:\n" + session.log_text()[-3000:])
    for name in (session.result, session.path("page.txt")):
        if os.path.exists(name):
            os.remove(name)
    again = Browser(session, server=b.server, setup=False)
    again.wait(lambda p: [t["url"] for t in p["tabs"]] == [b.url("/signed-in"), b.url("/portal")],
               "both tabs back")
    again.wait_page("Reference portal")
    check(again.current_tab().get("key") == again.now()["tabs"][1]["key"], "the current tab: %s" % again.now()["tabs"])
    again.wait_labels(["Signed in", "Reference portal"])
    shot(session, "restore-after-start")
    again.click_tab(0)
    again.wait_page("Signed in")
    again.stop()


# ---- DesktopKeyboard

def focused(b):
    return b.now().get("focus") or {}


def next_stop(b):
    """One Tab, once the window's picture of the focus has followed it (it
    is written a little later)."""
    before = json.dumps(focused(b))
    b.keys("Tab")
    deadline = time.monotonic() + 3
    while json.dumps(focused(b)) == before and time.monotonic() < deadline:
        time.sleep(0.05)


def tab_to(b, match, what, limit=40):
    """Tab until the focused control is the wanted one; each stop shows a ring."""
    for _ in range(limit):
        next_stop(b)
        focus = focused(b)
        if focus:
            ring = focus.get("outline", "").split(" ")[0] not in ("none", "") or focus.get("shadow", "none") != "none"
            check(ring, "the focused control shows no ring: %s" % focus)
        if focus and match(focus):
            return focus
    raise Failure("Tab never reached %s; the stops end at %s" % (what, focused(b)))


def case_keyboard(session):
    """From the welcome, Tab and Enter alone join a workspace; Enter in the
    name field checks and proceeds; on the main page they reach and use every
    bar button; Escape answers a dialog's cancel. Each focused control shows
    a ring."""
    # The window manager gives the new window the keyboard, as a desktop does.
    WindowManager(session)
    b = Browser(session, setup=False)
    b.wait(lambda p: "Hello" in p["text"], "the welcome")
    b.focus_window()
    # The welcome: the first stop after the bar's own is the Continue button, no empty link.
    tab_to(b, lambda f: "button=1" in f["call"], "the welcome's Continue")
    shot(session, "keyboard-welcome")
    b.keys("Return")
    b.wait(lambda p: any(c["id"] == "workspace-input" for c in p["controls"]), "the workspace screen")
    tab_to(b, lambda f: f["id"] == "workspace-input", "the workspace field")
    session.run(["xdotool", "type", "--delay", "12", "nosuchworkspace.invalid"])
    b.keys("Return")
    b.wait(lambda p: any(c["id"] == "workspace-confirm" for c in p["controls"]), "Proceed after the check")
    check(not any(c["id"] == "check-workspace" for c in b.now()["controls"]), "the check button still shows")
    shot(session, "keyboard-workspace-checked")
    b.keys("Return")
    # A name that does not answer: back on the workspace screen, the name kept, the reason told.
    # The page's script, which puts the focus in the field, comes after its text.
    b.wait(lambda p: "could not be reached" in p["text"] and "nosuchworkspace.invalid" in p["text"] and
           (p.get("focus") or {}).get("id") == "workspace-input", "the failed join's message, the focus in the field",
           60)
    shot(session, "keyboard-workspace-failed")
    # Corrected to a name that answers, the join page loads.
    b.keys("ctrl+a")
    session.run(["xdotool", "type", "--delay", "12", "127.0.0.1:%d" % b.server.https])
    b.keys("Return")
    b.wait(lambda p: any(c["id"] == "workspace-confirm" for c in p["controls"]), "Proceed after the second check")
    b.keys("Return")
    b.wait(lambda p: "/kelmar-join" in p["content"] or "kelmar-join" in p["shown"].get("address", ""),
           "the join page in the content view", 60)
    b.stop()


def case_keyboard_bar(session):
    """After the set-up, every bar button by Tab and Enter, and a dialog's
    cancel by Escape."""
    WindowManager(session)
    b = Browser(session)
    b.add_tab()
    b.type_address(b.url("/portal"))
    b.wait_page("Reference portal")
    b.type_address(b.url("/control/page"))
    b.wait_page("Reference shop")
    b.focus_window()
    steps = [
        ("BROWSER_BACK", lambda p: p["shown"].get("title") == "Reference portal"),
        ("BROWSER_FORWARD", lambda p: p["shown"].get("title") == "Reference shop"),
        ("BROWSER_RELOAD", lambda p: p["shown"].get("title") == "Reference shop" and p["progress"] == "hidden"),
        ("ACTIVATE_BROWSER_TAB&VALUE=1", lambda p: p["shown"].get("title") == "Signed in"),
        ("ADD_BROWSER_TAB", lambda p: len(p["tabs"]) == 3),
        ("command=TABS_MOBILE", lambda p: "Add tab" in p["text"]),
        ("command=MAIN", lambda p: "Workspace Apps" in p["text"]),
        ("command=SETTINGS", lambda p: "Settings" in p["text"] and "Guide" in p["text"]),
    ]
    for call, done in steps:
        tab_to(b, lambda f: call in f["call"], call)
        shot(session, "keyboard-bar-" + call.split("=")[-1].lower())
        b.keys("Return")
        b.wait(done, "the effect of " + call)
    # A dialog: the recovery of identities asks first; Escape says no.
    tab_to(b, lambda f: "RECOVER_VORN" in f["call"], "the recovery of identities")
    b.keys("Return")
    b.wait(lambda p: any("button=0" in c["call"] for c in p["controls"]), "the recovery dialog")
    shot(session, "keyboard-dialog")
    stops = []
    for _ in range(6):
        next_stop(b)
        focus = focused(b)
        if "button=" in focus.get("call", ""):
            stops.append(focus)
    order = [s["y"] * 10000 + s["x"] for s in stops[:2]]
    check(len(stops) >= 2 and order == sorted(order), "the dialog's buttons out of screen order: %s" % stops)
    b.keys("Escape")
    b.wait(lambda p: not any("button=0" in c["call"] for c in p["controls"]), "the dialog answered by Escape")
    b.stop()


CASES = {
    "two-tabs": case_two_tabs,
    "three-tabs": case_three_tabs,
    "failures": case_failures,
    "history": case_history,
    "sizes": case_sizes,
    "settings-resize": case_settings_resize,
    "qr-page": case_qr_page,
    "scrolling": case_scrolling,
    "restore": case_restore,
    "keyboard": case_keyboard,
    "keyboard-bar": case_keyboard_bar,
}


if __name__ == "__main__":
    sys.exit(dt.main(CASES))
