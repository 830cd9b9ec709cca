#!/usr/bin/env python3
"""Every run a user can meet, walked through the desktop window against the
reference server: the personal code on the picture keyboard, its change,
the erase, the extended use, a second server, the recovery and the one-time
password. The window is driven by clicks and keys only (xdotool); the
program's test hook tells what is shown and where, never answers a screen.
Each screen the user meets is saved as a PNG in the row's folder of --shots.
One row a run: desktop_journeys.py ROW --program ... --refserver ..."""

import base64
import hashlib
import json
import os
import re
import shutil
import signal
import ssl
import sys
import time
import urllib.request

import desktop_test as dt
from desktop_test import Failure, check, wait_until

# The personal code, as the indexes of the pictures tapped: the user picks
# pictures, not places (the keyboard shuffles them).
CODE = [3, 14, 3, 9]
WRONG = [5, 5, 1, 2]
NEW_CODE = [7, 2, 11, 0]


class Journey:
    """One installation (its own store, home and window) in front of the
    reference server and the second server beside it."""

    def __init__(self, session, row):
        self.session = session
        self.row = row
        self.server = dt.RefServer(session, extra=("--second-server",))
        self.shots = os.path.join(session.args.shots, row) if session.args.shots else None
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            for name in os.listdir(self.shots):
                if name.endswith(".png"):
                    os.remove(os.path.join(self.shots, name))
        self.count = 0
        self.primary = None
        self.window = None

    # --- the program

    def start(self):
        for name in (self.session.result, self.session.path("page.txt")):
            if os.path.exists(name):
                os.remove(name)
        self.primary = self.session.start_primary(["--ca-file", self.server.ca,
                                                   "--test-page", self.session.path("page.txt")])
        self.window = str(dt.viewable_windows(self.session, self.primary, 30, "the window")[0])
        self.wait(lambda page: page["text"].strip() != "", "the first screen")

    def stop(self):
        self.primary.send_signal(signal.SIGTERM)
        check(self.primary.wait(60) == 0, "SIGTERM:\n" + self.session.log_text())

    def page(self):
        return dt.shown(self.session) or {"text": "", "targets": [], "content": "", "progress": ""}

    def text(self):
        return self.page().get("text") or ""

    def wait(self, predicate, what, seconds=60):
        try:
            wait_until(lambda: predicate(self.page()), seconds, what)
        except Failure:
            page = self.page()
            raise Failure("%s; the screen: %r, its controls %s, the bar %s\n%s" % (
                what, (page.get("text") or "")[:1500], [(t["id"], t["text"]) for t in page.get("targets") or []],
                page.get("barSpots"), self.session.log_text()[-3000:]))
        return self.page()

    def wait_text(self, *texts, seconds=60):
        return self.wait(lambda page: all(t in (page.get("text") or "") for t in texts), "the text %r" % (texts,),
                         seconds)

    def target(self, page, ident=None, text=None):
        for t in page.get("targets") or []:
            if (ident is not None and t["id"] == ident) or (text is not None and t["text"] == text):
                return t
        return None

    def settled(self, find, what):
        """Where `find` places a control once the page has stopped moving:
        laid out, and the same place in two probes half a second apart (the
        page's text is there before its styles and fonts have laid it out)."""
        self.wait(lambda p: find(p) is not None, what)
        return dt.settled(self.page, find, what)

    def click_at(self, spot):
        self.session.run(["xdotool", "mousemove", "--window", self.window, str(int(spot["x"])), str(int(spot["y"])),
                          "click", "1"])

    def click(self, ident=None, text=None, what=None):
        """A click on the link or button of that id or text, once it is drawn."""
        label = what or ident or text
        self.click_at(self.settled(lambda p: self.target(p, ident, text), "the control " + label))

    def click_bar(self, index, what):
        """A click on one of the top bar's five buttons: back, forward, reload, tabs, menu."""
        spots = lambda p: (p.get("barSpots") or [None] * (index + 1))[index] if len(p.get("barSpots") or []) > index else None
        self.click_at(self.settled(spots, "the top bar's " + what))

    def main_page(self, name):
        """Back from the run's page to the main page."""
        self.click_bar(0, "back button")
        page = self.wait(lambda p: "Workspace Apps" in (p.get("text") or ""), "the main page")
        self.shot(name)
        return page

    def tab_page(self, name):
        """A click on the current tab of the strip (left of its close button): its page in the content view."""
        def tab(page):
            found = next((c for c in page.get("controls") or [] if "tabsbar__tab--active" in c["cls"]), None)
            return dict(found, x=found["x"] - found["w"] / 4) if found else None
        self.click_at(self.settled(tab, "the current tab"))
        page = self.wait(lambda p: "Workspace Apps" not in (p.get("text") or "") and "/signed-in" in p.get("content", ""),
                         "the tab's page")
        self.shot(name)
        return page

    def settings(self, name):
        """The menu button, then Settings when the menu lists it."""
        self.click_bar(4, "menu button")
        page = self.wait(lambda p: "Vorn setup" in (p.get("text") or "") or self.target(p, text="Settings"),
                         "the menu or the settings")
        if "Vorn setup" not in (page.get("text") or ""):
            self.click(text="Settings")
            self.wait_text("Vorn setup")
        self.shot(name)

    def key(self, *names):
        """Keys to the window that has the focus (a click on the window gave it)."""
        self.session.run(["xdotool", "key", "--clearmodifiers", *names])

    def by_enter(self, ident):
        """The control of that id reached with Tab, then Return."""
        for _ in range(40):
            before = self.page().get("focused")
            if before == ident:
                break
            self.key("Tab")
            self.wait(lambda p, before=before: p.get("focused") != before, "the focus to move on", 10)
        check(self.page().get("focused") == ident, "Tab does not reach " + ident)
        self.key("Return")

    def shot(self, name):
        """The window as the user sees it now, once the page drawn is the one read."""
        if not self.shots:
            return
        self.count += 1
        # The text is there before the view has drawn it.
        time.sleep(0.6)
        path = os.path.join(self.shots, "%02d-%s.png" % (self.count, name))
        dt.screenshot(path)
        self.session.args.tell("screen %s: %s" % (path, re.sub(r"\s+", " ", self.text())[:300]))

    def content_text(self):
        """The text of the page in the content view, as the server serves it at that address."""
        address = self.page().get("content") or ""
        check(address.startswith("https://127.0.0.1:"), "no server page in the content view: %r" % address)
        context = ssl.create_default_context(cafile=self.server.ca)
        with urllib.request.urlopen(address, timeout=10, context=context) as reply:
            return re.sub(r"<[^>]+>", " ", reply.read().decode("utf-8"))

    def wait_content(self, predicate, what):
        """The text of the server's page in the content view once it answers
        `predicate`. A run's end is told before its page is in the view: until
        then the view holds the page of the run before."""
        seen = []

        def holds(page):
            address = page.get("content") or ""
            if not address.startswith("https://127.0.0.1:"):
                return False
            seen[:] = [self.content_text()]
            return predicate(seen[0])
        try:
            self.wait(holds, what)
        except Failure:
            raise Failure("%s; the server's page: %r" % (what, seen))
        return seen[0]

    # --- the server

    def launch(self, op, second=False, scheme="https", **values):
        query = "".join("&%s=%s" % item for item in values.items())
        return self.server.control("POST", "/control/launch?op=%s&scheme=%s%s" % (op, scheme, query), second)["launch"]

    def state(self, second=False):
        return self.server.control("GET", "/control/state", second)

    def hand_over(self, launch):
        dt.hand_over(self.session, launch)

    def runs_ended(self):
        return len(self.session.statuses())

    def wait_run_end(self, count, what):
        wait_until(lambda: self.runs_ended() >= count or self.primary.poll() is not None, 90, what)
        check(self.primary.poll() is None, "the program ended during " + what)
        return self.session.statuses()[count - 1]

    def check_key(self, state, what):
        """The program holds the key the server gave the run."""
        expected = state["authKey"]
        check(expected, "the server holds no key after " + what)
        digests = [line.split(": ", 1)[1] for line in self.session.results().splitlines()
                   if line.startswith("auth key sha256: ")]
        check(digests[-1:] == [hashlib.sha256(base64.b64decode(expected)).hexdigest()],
              "the program holds another key than the server after " + what)
        self.session.args.tell("%s: the program's key is the server's" % what)

    # --- the store

    def identities(self):
        """What the identity store held after the last run: state by server."""
        lines = [line.split(": ", 1)[1] if ": " in line else "" for line in self.session.results().splitlines()
                 if line.startswith("identities:")]
        check(lines, "the program told nothing of its store")
        return dict(entry.split("=", 1) for entry in lines[-1].split())

    # --- the picture keyboard

    def keyboard_shown(self, page):
        return self.target(page, "pin-0") is not None and self.target(page, "reset") is not None

    def fresh_keyboard(self, page):
        """A keyboard on which nothing was chosen yet: its OK is not shown."""
        return self.keyboard_shown(page) and self.target(page, "ok") is None

    def tap_code(self, code, typed=()):
        """The code on the keyboard shown: each picture clicked, or for the
        positions in `typed` reached with Tab and pressed with Return; then OK."""
        self.wait(self.fresh_keyboard, "the picture keyboard")
        for position, picture in enumerate(code):
            ident = "pin-%d" % picture
            if position in typed:
                self.by_enter(ident)
            else:
                self.click(ident)
            # One more dot is filled before the next picture.
            time.sleep(0.2)
        self.shot("keyboard-entered")
        self.click("ok")


# The buttons by which a user goes on from a question of a run.
GO_ON = ("OK", "Yes", "Continue", "YES", "CONTINUE")


def answer(journey, ended, code=None, what="the run", typed=(), on_question=None):
    """Does what a user does until `ended()`: enters `code` on each keyboard
    shown and goes on from each question of the run. Answers the screens met."""
    met = []
    answered = None
    deadline = time.monotonic() + 120
    while not ended():
        check(time.monotonic() < deadline and journey.primary.poll() is None,
              "%s did not end; the screen: %r\n%s" % (what, journey.text()[:1500], journey.session.log_text()[-3000:]))
        page = journey.page()
        text = page.get("text") or ""
        if text == answered:
            time.sleep(0.1)
            continue
        title = re.sub(r"\s+", " ", text.replace("Authenticating ...", "")).strip()[:60]
        if journey.fresh_keyboard(page):
            check(code is not None, "%s asked for the personal code: %r" % (what, text[:300]))
            journey.shot("keyboard")
            met.append("keyboard: " + title)
            journey.tap_code(code, typed)
            answered = text
            continue
        # Until the run ends, a button that goes on is the run's question, but
        # the welcome's own (the tab keeps the label of the page shown before).
        go_on = next((t for t in page.get("targets") or [] if t["text"] in GO_ON), None)
        if go_on is not None and not welcome(text) and not journey.keyboard_shown(page):
            journey.shot("question")
            met.append("question: " + title)
            journey.click(text=go_on["text"])
            answered = text
            if on_question:
                on_question(title)
            continue
        time.sleep(0.1)
    return met


def drive(journey, launch, code=None, what="the run", typed=()):
    """Hands the launch over and answers the run's screens until it ends.
    Answers the run's status line and the screens met, in order."""
    count = journey.runs_ended() + 1
    journey.hand_over(launch)
    met = answer(journey, lambda: journey.runs_ended() >= count, code, what, typed)
    status = journey.session.statuses()[count - 1]
    journey.session.args.tell("%s: %s after %s" % (what, status, met))
    return status, met


def welcome(text):
    """The welcome screen, told by its own words."""
    return "Hello" in text and "Continue" in text


def new_user(journey):
    """A fresh installation: the welcome screen."""
    journey.start()
    journey.wait_text("Hello", "Continue")


def init_with_code(journey, code=CODE):
    """An init whose server asks for a personal code: the hint, then the
    keyboard twice; the run ends on the server's page."""
    count = journey.runs_ended() + 1
    journey.hand_over(journey.launch("init-pin"))
    journey.wait(lambda p: "personal code" in p["text"].lower() or journey.keyboard_shown(p),
                 "the personal code's first screen")
    if not journey.keyboard_shown(journey.page()):
        journey.wait_text("Create a personal code now")
        journey.shot("personal-code-hint")
        journey.click(text="Continue", what="the hint's Continue")
    for entry in ("new", "again"):
        journey.wait(journey.fresh_keyboard, "the keyboard for the %s code" % entry)
        journey.shot("keyboard-%s-code" % entry)
        journey.tap_code(code, typed=(0,) if entry == "new" else ())
        # The next keyboard is a page of its own, with nothing chosen.
        journey.wait(lambda p: not journey.keyboard_shown(p) or journey.fresh_keyboard(p), "the entry's end")
    status = journey.wait_run_end(count, "the init")
    check(status == "status: OK", "the init with a personal code: %s\n%s" % (status, journey.session.log_text()[-3000:]))
    state = journey.state()
    check(state["personalCode"] and state["factorsLearned"] == 1, "the server keeps no personal code: %s" % state)
    journey.check_key(state, "the init with a personal code")
    journey.wait(lambda p: "/signed-in" in p.get("content", ""), "the server's page after the init")
    journey.shot("signed-in")
    return state


def case_init_pin(session):
    """init with a new personal code typed on the picture keyboard by clicks on its keys"""
    j = Journey(session, "init-pin")
    new_user(j)
    j.shot("welcome")
    init_with_code(j)
    j.stop()


def plain_init(journey, **values):
    status, met = drive(journey, journey.launch("init", **values), what="the init")
    check(status == "status: OK", "the init: %s %s" % (status, met))
    journey.check_key(journey.state(), "the init")
    journey.wait(lambda p: "/signed-in" in p.get("content", ""), "the server's page after the init")


def end_screen(journey, name):
    """The screen the run ended on, once it is drawn."""
    journey.wait(lambda p: not p.get("working") and p.get("progress") == "hidden", "the end of the run on the screen")
    journey.shot(name)


def case_open_pin(session):
    """open with the code: the keyboard asks for it, the server proves it"""
    j = Journey(session, "open-pin")
    new_user(j)
    init_with_code(j)
    status, met = drive(j, j.launch("open-pin"), CODE, "the open with the code")
    check(status == "status: OK" and len(met) == 1 and met[0].startswith("keyboard"), "the open: %s %s" % (status, met))
    state = j.state()
    check([(v["referenceId"], v["proved"], v["locked"]) for v in state["factorVerdicts"][-1:]] == [(7, True, False)],
          "the server's verdict: %s" % state)
    j.check_key(state, "the open with the code")
    end_screen(j, "signed-in")
    j.stop()


def case_reinit(session):
    """re-init: the identity made anew under the same name"""
    j = Journey(session, "reinit")
    new_user(j)
    plain_init(j)
    before = j.state()["identities"]
    count = j.runs_ended() + 1
    j.hand_over(j.launch("reinit"))
    warning = "The service provider may not be genuine."
    page = j.wait_text(warning)
    j.shot("reinit-warning")
    # A launch handed over while the card is open starts nothing, and the
    # screen says so above the card, which stays.
    j.hand_over(j.launch("init", second=True))
    page = j.wait_text("A login is already running", warning)
    j.shot("launch-refused-over-the-card")
    check(j.target(page, text="OK"), "the card lost its OK: %s" % [t["text"] for t in page["targets"]])
    check(j.state(second=True)["identities"] == [], "the refused launch reached its server: %s" % j.state(second=True))
    answer(j, lambda: j.runs_ended() >= count, what="the re-init")
    status = j.session.statuses()[count - 1]
    end_screen(j, "after-reinit")
    check(j.state(second=True)["identities"] == [], "the refused launch ran later: %s" % j.state(second=True))
    state = j.state()
    check(state["completed"], "the server did not complete the re-init: %s" % state)
    j.check_key(state, "the re-init")
    check(len(state["identities"]) == 1 and state["identities"][0]["uid"] != before[0]["uid"],
          "the server holds %s after the re-init of %s" % (state["identities"], before))
    status, met = drive(j, j.launch("open"), what="the open after the re-init")
    check(status == "status: OK", "the open after the re-init: %s" % status)
    j.check_key(j.state(), "the open after the re-init")
    j.stop()


def change_case(session, row, op, again=None, **init_values):
    j = Journey(session, row)
    new_user(j)
    plain_init(j, **init_values)
    change_and_open(j, op)
    if again:
        # The same on an installation that holds the identity already: a
        # re-init makes it anew, for the uses given.
        count = j.runs_ended() + 1
        j.hand_over(j.launch(again, **init_values))
        j.wait_text("The service provider may not be genuine.")
        j.click(text="OK", what="the warning's OK")
        status = j.wait_run_end(count, "the " + again)
        check(status == "status: OK", "the %s: %s" % (again, status))
        j.wait(lambda p: "may not be genuine" not in (p.get("text") or "") and "/signed-in" in p.get("content", ""),
               "the server's page after the " + again)
        change_and_open(j, op)
    j.stop()


def change_and_open(j, op):
    status, met = drive(j, j.launch(op), what="the " + op)
    check(status == "status: OK", "the %s: %s %s" % (op, status, met))
    state = j.state()
    check(state["completed"], "the server did not complete the %s: %s" % (op, state))
    j.check_key(state, "the " + op)
    end_screen(j, "after-" + op)
    status, met = drive(j, j.launch("open"), what="the open after the " + op)
    check(status == "status: OK", "the open after the %s: %s" % (op, status))
    j.check_key(j.state(), "the open after the " + op)


def case_change(session):
    """change: the identity's keys changed; the next open proves the new ones"""
    change_case(session, "change", "change")


def case_rechange(session):
    """re-change of an identity at the end of its uses; the next open proves the new keys"""
    change_case(session, "rechange", "rechange", again="reinit", uses=3)


def case_erase(session):
    """erase, and the next open refused"""
    j = Journey(session, "erase")
    new_user(j)
    plain_init(j)
    before = j.main_page("main-page-with-identity")
    check(j.identities() == {"peer.example": "ID_RECORD_STATUS_ON"}, "the store after the init: %s" % j.identities())
    status, met = drive(j, j.launch("erase"), what="the erase")
    check(status == "status: OK" and any("Removal of identity" in m for m in met), "the erase: %s %s" % (status, met))
    j.wait(lambda p: "/erased" in p.get("content", ""), "the server's page that the identity is gone")
    end_screen(j, "identity-erased")
    state = j.state()
    check([i["erased"] for i in state["identities"]] == [True], "the server's identities after the erase: %s" % state)
    check("peer.example" not in j.identities() or j.identities()["peer.example"] != "ID_RECORD_STATUS_ON",
          "the store after the erase: %s" % j.identities())
    after = j.main_page("main-page-without-identity")
    j.session.args.tell("main page before: %r after: %r" % (before["text"][:400], after["text"][:400]))
    status, met = drive(j, j.launch("open"), what="the open after the erase")
    check(status == "status: refused", "the open after the erase: %s" % status)
    end_screen(j, "open-refused")
    j.stop()


def case_told_failures(session):
    """a run that fails says what failed: a server's name that is no UTF-8, a
    re-change the server refuses; the tab names the main page shown in its place"""
    j = Journey(session, "told-failures")
    new_user(j)
    for what, launch, told, shot in (
            ("the init with a server's name that is no UTF-8", lambda: j.launch("init", name="Bank%FF"),
             "The server sent text that is not valid UTF-8.", "server-text-invalid"),
            ("the re-change the server refuses", lambda: j.launch("rechange", refuse="ERR"),
             "The server refused the change of your identity.", "rechange-refused")):
        if shot == "rechange-refused":
            # An identity at the end of its uses, which a re-change renews.
            plain_init(j, uses=3)
            page = j.main_page("main-page")
            # The tab is named by the main page shown in its place, not by its own page.
            check("Home" in page["text"] and "Signed in" not in page["text"],
                  "the tab's label on the main page: %r" % page["text"][:300])
        status, met = drive(j, launch(), what=what)
        check(status == "status: refused", "%s: %s %s" % (what, status, met))
        page = j.wait_text("Error", told)
        j.shot(shot)
        check("An error occurred." not in page["text"], "%s says no more: %r" % (what, page["text"][:400]))
        j.click(text="Done")
        j.wait(lambda p: told not in (p.get("text") or ""), "the card closed")
    # The refused re-change left the identity as it was.
    check(j.identities() == {"peer.example": "ID_RECORD_STATUS_ON"}, "the store after the refusal: %s" % j.identities())
    j.stop()


def case_erase_code(session):
    """erase of the identity that alone used the personal code: declined by
    Escape first, which is no error, then confirmed; a note says the code went with it"""
    j = Journey(session, "erase-code")
    new_user(j)
    init_with_code(j)
    count = j.runs_ended() + 1
    j.hand_over(j.launch("erase"))
    j.wait_text("Removal of identity")
    j.shot("erase-question")
    j.key("Escape")
    status = j.wait_run_end(count, "the erase declined by Escape")
    check(status == "status: refused", "the declined erase: %s" % status)
    page = j.wait_text("Not done", "The operation was not accepted.")
    j.shot("erase-declined")
    check("Error" not in page["text"], "the declined erase told as an error: %r" % page["text"][:400])
    j.click(text="Done")
    check(j.identities() == {"peer.example": "ID_RECORD_STATUS_ON"}, "the store after the declined erase: %s" % j.identities())
    status, met = drive(j, j.launch("erase"), what="the erase")
    check(status == "status: OK" and any("Removal of identity" in m for m in met), "the erase: %s %s" % (status, met))
    j.wait_text("The personal code has been removed as well: no identity uses it any more.")
    end_screen(j, "code-removed-with-identity")
    j.stop()


def case_exuse(session):
    """extended use with 3 wait rounds"""
    j = Journey(session, "exuse")
    new_user(j)
    init_with_code(j)
    before = j.state()["waitRounds"]
    count = j.runs_ended() + 1
    j.hand_over(j.launch("exuse", rounds=3, delay=1500))
    j.wait(j.fresh_keyboard, "the keyboard of the extended use")
    j.shot("keyboard")
    j.tap_code(CODE)
    # The working page while the server keeps the client waiting, round after round.
    j.wait(lambda p: p.get("working") and not j.keyboard_shown(p), "the working page")
    j.shot("working-during-wait-rounds")
    wait_until(lambda: j.state()["waitRounds"] - before >= 2 or j.runs_ended() >= count, 60, "the wait rounds")
    check(j.runs_ended() < count, "the run ended before its wait rounds")
    status = j.wait_run_end(count, "the extended use")
    check(status == "status: OK", "the extended use: %s" % status)
    state = j.state()
    check(state["waitRounds"] - before == 3, "the server answered %d wait rounds" % (state["waitRounds"] - before))
    j.check_key(state, "the extended use")
    end_screen(j, "after-exuse")
    j.stop()


def case_identity_link(session):
    """identity link through a second server"""
    j = Journey(session, "identity-link")
    new_user(j)
    status, met = drive(j, j.launch("init", second=True), what="the init at the second server")
    check(status == "status: OK", "the init at the second server: %s" % status)
    end_screen(j, "signed-in-at-second-server")
    plain_init(j)
    status, met = drive(j, j.launch("identity-link"), what="the identity link")
    end_screen(j, "after-link")
    check(status == "status: OK", "the identity link: %s %s" % (status, met))
    state = j.state()
    j.check_key(state, "the identity link")
    second = j.state(second=True)
    check(second["completed"] and "IdentityLink" in second["clientActions"],
          "the second server did not complete the link: %s" % second)
    j.stop()


def case_otp(session):
    """one-time password shown: Settings, Servers, the server's one-time password"""
    j = Journey(session, "otp")
    new_user(j)
    plain_init(j)
    j.server.control("POST", "/control/launch?op=otp")
    j.settings("settings")
    j.click(text="Servers")
    j.wait(lambda p: j.target(p, "otp-0") is not None, "the servers page")
    j.shot("servers")
    j.click("otp-0")
    met = answer(j, lambda: "Login name" in j.text(), what="the off-line login")
    page = j.wait_text("Login name", "One-time password")
    j.shot("one-time-password")
    session.args.tell("the off-line login after %s: %r" % (met, page["text"][:300]))
    state = j.state()
    check(state["otp"] and state["otp"]["password"] in page["text"],
          "the screen %r does not show the server's password %s" % (page["text"][:500], state["otp"]))
    # One card: the password under its label, a copy button and Done, which
    # leads back to the servers' page with no second card between.
    check(j.target(page, "otp-copy") and j.target(page, text="Done"), "the card's buttons: %s" % page["targets"])
    j.click(text="Done")
    seen = []
    back = j.wait(lambda p: seen.append(p.get("text") or "") or
                  "The servers that hold an identity of yours." in (p.get("text") or ""), "the servers page again")
    j.shot("servers-after-the-password")
    check(not any("Success" in t for t in seen), "a card after the password: %r" % [t[:200] for t in seen])
    check(j.target(back, "otp-0"), "the servers page lists no server: %r" % back["text"][:300])
    j.stop()


def case_wrong_pin_lock(session):
    """open with a wrong code, counted by the server, then the lock with its remaining time"""
    j = Journey(session, "wrong-pin-lock")
    new_user(j)
    init_with_code(j)
    for attempt in range(1, 4):
        status, met = drive(j, j.launch("open-pin"), WRONG, "wrong code %d" % attempt)
        state = j.state()
        verdicts = [v["proved"] for v in state["factorVerdicts"]]
        check(verdicts == [False] * attempt, "the server's verdicts after %d wrong codes: %s" % (attempt, verdicts))
        # The server refuses the sign-in on the page the run returns to, with its count;
        # the page of the wrong code before says "refused" too, until this run's page is loaded.
        refusal = "The personal code is wrong. Wrong codes in a row: %d." % attempt
        j.wait_content(lambda text: refusal in text, "the server's refusal after wrong code %d" % attempt)
        end_screen(j, "after-wrong-code-%d" % attempt)
        session.args.tell("wrong code %d: %s, the screen %r" % (attempt, status, j.text()[:300]))
    # The code is locked now: the keyboard is not shown, the lock is, with its time.
    count = j.runs_ended() + 1
    j.hand_over(j.launch("open-pin"))
    page = j.wait_text("locked", "Time to unlock")
    j.shot("locked")
    check(re.search(r"\d+:\d+:\d+", page["text"]), "the lock shows no remaining time: %r" % page["text"])
    def remaining(text):
        found = re.search(r"(\d+):(\d+):(\d+)", text)
        return int(found.group(1)) * 3600 + int(found.group(2)) * 60 + int(found.group(3)) if found else None
    first = remaining(page["text"])
    check(0 < first <= 600, "the lock's remaining time: %r" % page["text"])
    j.wait(lambda p: (remaining(p["text"]) or first) < first, "the remaining time to count down")
    j.shot("locked-counting")
    j.click(text="Back")
    j.wait_run_end(count, "the locked open")
    # Leaving the lock entered no code: the client reports the lock, and the
    # server counts no fourth wrong code for it. The run's end is told before
    # its page replaces the third wrong code's in the view: the page waited
    # for is this run's, whichever of the two it says.
    verdicts = [(v["proved"], v["locked"]) for v in j.state()["factorVerdicts"]]
    check(verdicts == [(False, False)] * 3 + [(False, True)], "the verdicts: %s" % j.state())
    text = j.wait_content(lambda t: "locked" in t or "Wrong codes in a row: 4" in t, "the server's page after the lock")
    check("Wrong codes in a row: 4" not in text, "the server's page after the lock: %r" % text)
    end_screen(j, "after-lock")
    # The time left as a clock shows it: minutes and seconds in two digits.
    check(re.search(r"\b\d+:\d\d:\d\d\b", page["text"]), "the lock's time: %r" % page["text"])
    j.stop()


def case_change_pin(session):
    """change of the code from Settings: the old code, the new one twice; the next open takes the new one"""
    j = Journey(session, "change-pin")
    new_user(j)
    init_with_code(j)
    j.server.control("POST", "/control/launch?op=change-pin")
    j.settings("settings-with-personal-code")
    j.click(text="Manage the personal code")
    j.wait(lambda p: j.target(p, text="Change the personal code") is not None, "the personal code's page")
    j.shot("personal-code-page")
    j.click(text="Change the personal code")
    done = lambda: "The personal code has been changed." in j.text() or "personal code" in j.text().lower() and \
        "wrong" in j.text().lower()
    # The old code, then the new one and again.
    entries = iter([CODE, NEW_CODE, NEW_CODE])
    met = []
    while not done():
        page = j.wait(lambda p: j.fresh_keyboard(p) or done(), "the change's next screen")
        if done():
            break
        j.shot("keyboard")
        met.append(re.sub(r"\s+", " ", page["text"])[:60])
        j.tap_code(next(entries))
        j.wait(lambda p: not j.keyboard_shown(p) or j.fresh_keyboard(p), "the entry's end")
    j.shot("changed")
    check("The personal code has been changed." in j.text(), "the change: %r after %s, the server %s" % (j.text()[:300], met, j.state()))
    status, met = drive(j, j.launch("open-pin"), NEW_CODE, "the open with the new code")
    state = j.state()
    check(state["factorVerdicts"][-1]["proved"], "the server did not take the new code: %s" % state)
    j.check_key(state, "the open with the new code")
    j.stop()


def key_digests(journey):
    """The digests of the keys the program took from its runs, in order."""
    return [line.split(": ", 1)[1] for line in journey.session.results().splitlines()
            if line.startswith("auth key sha256: ")]


def escape(journey):
    """Escape to the window's page, which has the focus once a click beside every control gave it."""
    journey.session.run(["xdotool", "windowfocus", "--sync", journey.window])
    journey.session.run(["xdotool", "mousemove", "--window", journey.window, "12", "300", "click", "1"])
    journey.key("Escape")


def leads_on(journey, page, name, how="mouse"):
    """The end screen's Done, by a click or by Enter, leads to a screen of the
    user's own: no run's page, no result left, controls to go on with."""
    done = journey.target(page, "card-done") or journey.target(page, text="Done")
    check(done, "the end screen %r has no Done: %s" % (page["text"][:300], [t["text"] for t in page["targets"]]))
    if how == "Enter":
        # The card's Done has an id for the focus to be told by.
        journey.by_enter(done["id"])
    else:
        journey.click(done["id"] or None, None if done["id"] else "Done", what="the end screen's Done")
    after = journey.wait(lambda p: not journey.target(p, done["id"] or None, None if done["id"] else "Done") and
                         not p.get("working") and p.get("targets"), "a screen after the Done")
    journey.shot(name)
    check("Choose the picture" not in after["text"] and not journey.keyboard_shown(after),
          "Done led to %r" % after["text"][:300])
    journey.session.args.tell("%s: Done (%s) led to %r" % (name, how, re.sub(r"\s+", " ", after["text"])[:200]))
    return after


def leads_home(journey, page, name):
    """As leads_on, to the main page: a run that ends on no page of its own
    leaves the tab's page (another run's end) in the tab."""
    leads_on(journey, page, name)
    after = journey.wait(lambda p: "Workspace Apps" in (p.get("text") or ""), "the main page after the Done", 10)
    check("Signed in" not in after["text"], "%s: the main page says signed in: %r" % (name, after["text"][:300]))
    return after


def to_the_offer(journey, launch, what):
    """The launch handed over and its questions answered, up to the offer of a
    personal code, which an installation without one gets."""
    count = journey.runs_ended() + 1
    journey.hand_over(launch)
    while True:
        page = journey.wait(lambda p: "Create a personal code now" in (p.get("text") or "") or
                            any(t["text"] in ("OK", "Yes") for t in p.get("targets") or []), "the offer of a code")
        if "Create a personal code now" in page["text"]:
            journey.shot("offer-of-a-code")
            return count
        go_on = next(t for t in page["targets"] if t["text"] in ("OK", "Yes"))
        journey.click(text=go_on["text"], what="the question's " + go_on["text"])
        journey.wait(lambda p, before=page["text"]: p["text"] != before, "the next screen")


# How a user declines the code the server's open asks for, on an installation without one.
DECLINES = (
    ("cancel-on-the-offer", "the offer", "mouse"),
    ("escape-on-the-offer", "the offer", "Escape"),
    ("cancel-on-the-keyboard", "the keyboard", "mouse"),
)


def declined_open(journey, name, where, how):
    """An open whose code the user declines to create ends "Not done": the
    server completes nothing and holds no key of it, the program takes none."""
    keys = key_digests(journey)
    count = to_the_offer(journey, journey.launch("open-pin"), name)
    if where == "the keyboard":
        journey.click("create-now", what="the offer's Continue")
        journey.wait(journey.fresh_keyboard, "the keyboard for the new code")
        journey.shot(name + "-keyboard")
    if how == "Escape":
        escape(journey)
    else:
        journey.click("cancel", what="the Cancel of " + where)
    status = journey.wait_run_end(count, name)
    page = journey.wait_text("Not done", "The operation was not accepted.")
    journey.shot(name)
    check(status != "status: OK" and "Signed in" not in page["text"] and "Error" not in page["text"],
          "%s: %s, the screen %r" % (name, status, page["text"][:400]))
    state = journey.state()
    check(not state["completed"] and state["authKey"] is None and state["clientStatus"] == "NAU" and
          not state["personalCode"], "%s: the server %s" % (name, state))
    check(key_digests(journey) == keys, "%s: the program took a key" % name)
    journey.session.args.tell("%s: %s, Not done, the server completed nothing" % (name, status))
    return page


def changed_code(journey, old, new, name):
    """The code changed from Settings: the old one, the new one twice; the card that says so."""
    journey.server.control("POST", "/control/launch?op=change-pin")
    # The menu button leaves the settings when they show.
    if "Vorn setup" not in journey.text():
        journey.settings(name + "-settings")
    journey.click(text="Manage the personal code")
    journey.wait(lambda p: journey.target(p, text="Change the personal code") is not None, "the personal code's page")
    journey.click(text="Change the personal code")
    for code in (old, new, new):
        journey.wait(journey.fresh_keyboard, "the change's keyboard")
        journey.tap_code(code)
        journey.wait(lambda p: not journey.keyboard_shown(p) or journey.fresh_keyboard(p), "the entry's end")
    page = journey.wait(lambda p: journey.target(p, "card-done") is not None, "the change's card")
    journey.shot(name)
    check("The personal code has been changed." in page["text"], "the change's card: %r" % page["text"][:300])
    return page


# The end statuses a run's display sets (src/env/VornProcessStatus.h), each
# with a run that ends in it; the others are no end. A status added there
# and missing here fails the row.
END_RUNS = {"Green": ("open", {}), "Orange": ("open", {}), "Red": ("rechange", {"refuse": "ERR"})}
NO_END = {"Working": "a run under way", "NA": "produced by nothing", "KO": "produced by nothing"}


def process_statuses(source):
    with open(os.path.join(source, "src", "env", "VornProcessStatus.h"), encoding="utf-8") as header:
        return re.findall(r"^\s*X\((\w+)\)", header.read(), re.M)


def case_run_ends(session):
    """every end of a run leads on: an open whose code the user declines to
    create (Cancel or Escape on the offer, Cancel on its keyboard) ends "Not
    done" with nothing completed at the server, and its Done leads to the main
    page, not to the tab's page that the last run left; the code's change ends on a
    card whose Done, by a click and by Enter, leads on; so does the end of a
    run in each end status the program knows"""
    j = Journey(session, "run-ends")
    new_user(j)
    plain_init(j, uses=3)
    for index, (name, where, how) in enumerate(DECLINES):
        if index:
            # Each decline begins over the last run's "signed in" page.
            j.tab_page(name + "-over-the-tab")
        page = declined_open(j, name, where, how)
        leads_home(j, page, name + "-left")
    # The code made after all: the open signs in with it.
    count = to_the_offer(j, j.launch("open-pin"), "the open that makes the code")
    j.click("create-now", what="the offer's Continue")
    for entry in ("new", "again"):
        j.wait(j.fresh_keyboard, "the keyboard for the %s code" % entry)
        j.tap_code(CODE)
        j.wait(lambda p: not j.keyboard_shown(p) or j.fresh_keyboard(p), "the entry's end")
    status = j.wait_run_end(count, "the open that makes the code")
    check(status == "status: OK", "the open that makes the code: %s" % status)
    j.check_key(j.state(), "the open that makes the code")
    end_screen(j, "code-made")
    leads_on(j, changed_code(j, CODE, NEW_CODE, "code-changed"), "code-changed-left", "mouse")
    leads_on(j, changed_code(j, NEW_CODE, CODE, "code-changed-again"), "code-changed-again-left", "Enter")
    statuses = process_statuses(session.args.source)
    unknown = [s for s in statuses if s not in END_RUNS and s not in NO_END]
    check(statuses and not unknown, "end statuses without a run here: %s of %s" % (unknown, statuses))
    for status_name in statuses:
        if status_name not in END_RUNS:
            continue
        op, values = END_RUNS[status_name]
        status, met = drive(j, j.launch(op, **values), CODE, "the %s for %s" % (op, status_name))
        page = j.wait(lambda p: not p.get("working") and p.get("progress") == "hidden" and
                      (j.target(p, "card-done") or j.target(p, text="Done") or "/signed-in" in p.get("content", "")),
                      "the end of the %s" % op)
        j.shot("end-%s" % status_name.lower())
        if j.target(page, "card-done") or j.target(page, text="Done"):
            leads_on(j, page, "end-%s-left" % status_name.lower())
        else:
            # A success ends on the server's page, in the content view with its bar.
            check(page.get("barSpots"), "the end of the %s: no bar to go on with" % op)
        session.args.tell("%s: the %s ended %s" % (status_name, op, status))
    j.stop()


def servers_page(journey, name):
    if "Vorn setup" not in journey.text():
        journey.settings("settings")
    journey.click(text="Servers")
    page = journey.wait(lambda p: "The servers that hold an identity of yours." in (p.get("text") or ""),
                        "the servers page")
    journey.shot(name)
    return page


def case_remove(session):
    """server removal from Settings: the user confirms, the server executes it, the program lists it no more"""
    j = Journey(session, "remove")
    new_user(j)
    plain_init(j)
    before = j.main_page("main-page-with-server")
    session.args.tell("the main page before the removal: %r" % before["text"][:600])
    j.server.control("POST", "/control/launch?op=remove")
    page = servers_page(j, "servers-with-server")
    check("Reference server" in page["text"], "the servers page lists no server: %r" % page["text"])
    j.click("remove-0")
    # The question names the server, with Remove and Cancel.
    page = j.wait_text("Remove the service provider", "Reference server and your identity there are removed")
    check(j.target(page, text="Remove") and j.target(page, text="Cancel") and not j.target(page, text="OK"),
          "the removal's buttons: %s" % [t["text"] for t in page["targets"]])
    j.shot("removal-question")
    j.click(text="Remove", what="the question's Remove")
    j.wait(lambda p: "The service provider has been removed." in (p.get("text") or ""), "the removal's result")
    met = ["question: Remove the service provider"]
    end_screen(j, "removal-result")
    state = j.state()
    session.args.tell("the removal after %s: %r, the server %s" % (met, j.text()[:300], state))
    check("Execute##VuxRemove" in state["clientActions"] and [i["removed"] for i in state["identities"]] == [True],
          "the server did not remove the identity: %s" % state)
    # The result page says how the removal ended; Done leads back to the
    # servers' page, where the removal began, which lists the server no more.
    page = j.wait_text("The service provider has been removed.")
    j.click(text="Done")
    page = j.wait(lambda p: "The servers that hold an identity of yours." in (p.get("text") or "") and
                  j.target(p, "remove-0") is None and "No server holds an identity of yours yet." in p["text"],
                  "the servers page after the removal")
    j.shot("servers-after-removal")
    check("Reference server" not in page["text"], "the servers page after the removal: %r" % page["text"])
    # The main page has no service left: it says it waits for one.
    j.click_bar(0, "back button")
    main = j.wait(lambda p: "Almost there!" in (p.get("text") or ""), "the main page without the service")
    j.shot("main-page-after-removal")
    check("Reference server" not in main["text"], "the main page after the removal: %r" % main["text"][:600])
    # The service the server pushed goes with it.
    check("Reference portal" in before["text"] and "Reference portal" not in main["text"],
          "the pushed service after the removal: %r" % main["text"][:600])
    status, met = drive(j, j.launch("open"), what="the open after the removal")
    check(status == "status: refused", "the open after the removal: %s %s" % (status, met))
    end_screen(j, "open-refused")
    check(j.identities().get("peer.example") == "ID_RECORD_STATUS_REMOVED",
          "the store after the removal: %s" % j.identities())
    session.args.tell("the store after the removal: %s" % j.identities())
    j.stop()


# The ways the server moves on from the identity held here (how= of its
# "move-on" run), what its refusal of the open says, and whether it then
# refuses the removal: one that no longer knows the identity says so, which
# ends the removal; one that knows it under another history refuses, and the
# user removes the identity from this device alone. Either way the server
# removes nothing of its own.
MOVED_ON = (("reinit", "The user is unknown.", False), ("change", "An error occurred.", True))


def refused_run(journey, launch, what, told, name):
    """A run the server or the program refuses: it ends on a card that says
    `told`, whose Done leads on."""
    status, met = drive(journey, launch, what=what)
    check(status == "status: refused", "%s: %s %s" % (what, status, met))
    page = journey.wait(lambda p: told in (p.get("text") or "") and journey.target(p, text="Done") is not None and
                        not p.get("working") and p.get("progress") == "hidden", "the end of " + what)
    journey.shot(name)
    journey.session.args.tell("%s: %r" % (what, re.sub(r"\s+", " ", page["text"])[:300]))
    journey.click(text="Done")
    journey.wait(lambda p: told not in (p.get("text") or ""), "the card of %s closed" % what)


def case_way_back(session):
    """an identity the server no longer takes, by each way the server moves on: its open refused and a new init
    refused by the program; then Settings, Servers: the server removed once the user confirms it (where the server
    refuses the removal, confirmed again for this device alone); a new init handed to the running program and an
    open afterwards succeed"""
    j = Journey(session, "way-back")
    new_user(j)
    plain_init(j)
    for how, told, refuses in MOVED_ON:
        j.launch("move-on", how=how)
        refused_run(j, j.launch("open"), "the open after the server moved on (%s)" % how, told,
                    "%s-open-refused" % how)
        refused_run(j, j.launch("init"), "the init over the identity held (%s)" % how,
                    "This identity already exists.", "%s-init-refused" % how)
        j.server.control("POST", "/control/launch?op=remove")
        page = servers_page(j, "%s-servers" % how)
        check("Reference server" in page["text"], "the servers page lists no server: %r" % page["text"])
        j.click("remove-0")
        page = j.wait_text("Remove the service provider", "Reference server and your identity there are removed")
        check(j.target(page, text="Remove") and j.target(page, text="Cancel"),
              "the removal's buttons: %s" % [t["text"] for t in page["targets"]])
        j.shot("%s-removal-question" % how)
        j.click(text="Remove", what="the question's Remove")
        kept = "Reference server did not take the removal: it may no longer know your identity there."
        page = j.wait(lambda p: kept in (p.get("text") or "") or
                      "The service provider has been removed." in (p.get("text") or ""), "the removal's next screen")
        check((kept in page["text"]) == refuses, "the removal %s: %r" % (
            "not refused" if refuses else "refused", page["text"][:600]))
        if refuses:
            check(j.target(page, text="Remove from this device") and j.target(page, text="Cancel"),
                  "the second question's buttons: %s" % [t["text"] for t in page["targets"]])
            j.shot("%s-removal-here-question" % how)
            j.click(text="Remove from this device")
        j.wait_text("The service provider has been removed.")
        end_screen(j, "%s-removal-result" % how)
        state = j.state()
        check(not any(i["removed"] for i in state["identities"]),
              "the server's identities after the removal: %s" % state["identities"])
        j.click(text="Done")
        j.wait(lambda p: "The servers that hold an identity of yours." in (p.get("text") or "") and
               j.target(p, "remove-0") is None and "No server holds an identity of yours yet." in p["text"],
               "the servers page after the removal")
        j.shot("%s-servers-after-removal" % how)
        # The way back: a new init, and the identity it makes opens.
        plain_init(j)
        end_screen(j, "%s-init-again" % how)
        status, met = drive(j, j.launch("open"), what="the open after the new init (%s)" % how)
        check(status == "status: OK", "the open after the new init: %s %s" % (status, met))
        j.check_key(j.state(), "the open after the new init (%s)" % how)
        end_screen(j, "%s-signed-in" % how)
        check(j.identities() == {"peer.example": "ID_RECORD_STATUS_ON"}, "the store after the way back: %s" %
              j.identities())
    j.stop()


def case_recover(session):
    """recovery of the personal code from Settings: two confirmations, the server's part, the container emptied"""
    j = Journey(session, "recover")
    new_user(j)
    init_with_code(j)
    j.server.control("POST", "/control/launch?op=recover")
    j.settings("settings-with-personal-code")
    j.click(text="Manage the personal code")
    j.wait(lambda p: j.target(p, text="Recover the personal code") is not None, "the personal code's page")
    j.click(text="Recover the personal code")
    met = []
    for question in ("Recovery of the personal code", "Confirmation of the recovery"):
        page = j.wait_text(question)
        if question.startswith("Recovery"):
            # It says what goes: the code and every identity, not the code alone.
            check("every identity on this device will be removed" in page["text"],
                  "the recovery's question hides what it removes: %r" % page["text"][:400])
        j.shot("question")
        met.append(question)
        go_on = next(t for t in page["targets"] if t["text"].upper() in ("RESET", "YES"))
        j.click(text=go_on["text"])
        j.wait(lambda p, before=page["text"]: p["text"] != before, "the next screen")
    answer(j, lambda: welcome(j.text()) or "Personal code not created" in j.text() or
           "error" in j.text().lower(), CODE, "the recovery")
    end_screen(j, "after-recovery")
    state = j.state()
    session.args.tell("after the recovery: %r, the server %s" % (j.text()[:300], state))
    check(welcome(j.text()), "the recovery did not empty the container: %r, the server %s" % (
        j.text()[:300], state))
    check("Synchronize##MyRevocation" in state["clientActions"] and not state["personalCode"],
          "the server was not told of the revoked code: %s" % state)
    j.stop()


# Words the program writes in English that a Czech screen must not show
# (the server's pages are in the content view, not among them).
ENGLISH = ("Authenticating", "Settings", "Personal code", "personal code", "Warning", "Working", "Cancel",
           "Reset", "Done", "Error", "Not done", "may not be genuine", "Guide", "Language")


def in_czech(journey, what, *texts):
    """The screen shown holds `texts` and none of the program's English words."""
    page = journey.wait_text(*texts)
    text = page.get("text") or ""
    left = [word for word in ENGLISH if re.search(r"\b%s\b" % re.escape(word), text)]
    check(not left, "%s shows English %s: %r" % (what, left, text[:800]))
    return page


def case_czech(session):
    """a Czech walk by clicks and keys: the language chosen in Settings, the guide, an open with the code on the
    keyboard, and a re-init whose warning says the code goes with the identity, as it then does"""
    j = Journey(session, "czech")
    new_user(j)
    init_with_code(j)
    j.settings("settings-in-english")
    j.click(text="Language")
    j.click("set-lang-cz")
    in_czech(j, "the settings", "Nastavení Vornu", "Správa osobního kódu")
    j.shot("settings-in-czech")
    j.click(text="Průvodce")
    in_czech(j, "the guide's tab", "Průvodce")
    j.wait(lambda p: "/support" in (j.target(p, "vorn-search") or {}).get("text", ""), "the guide's address in the bar")
    j.shot("guide-in-czech")
    # The code on the keyboard: its second picture reached with Tab and taken with Return.
    count = j.runs_ended() + 1
    j.hand_over(j.launch("open-pin"))
    j.wait(j.fresh_keyboard, "the keyboard of the open")
    in_czech(j, "the keyboard", "Osobní kód")
    j.shot("keyboard-in-czech")
    j.tap_code(CODE, typed=(1,))
    check(j.wait_run_end(count, "the open") == "status: OK", "the open in Czech: %s" % j.session.statuses())
    end_screen(j, "signed-in")
    count = j.runs_ended() + 1
    j.hand_over(j.launch("reinit"))
    in_czech(j, "the re-init's warning", "Poskytovatel služby možná není pravý.",
             "Obnovením identity se odstraní i váš osobní kód: žádná jiná identita ho nepoužívá.")
    j.shot("reinit-warning-in-czech")
    j.click(text="OK")
    j.wait_run_end(count, "the re-init")
    end_screen(j, "after-reinit")
    in_czech(j, "the page after the re-init", "Osobní kód byl také odebrán: už ho nepoužívá žádná identita.")
    state = j.state()
    check(state["completed"], "the server did not complete the re-init: %s" % state)
    j.click_bar(4, "menu button")
    j.wait(lambda p: "Nastavení Vornu" in (p.get("text") or "") or j.target(p, text="Nastavení"),
           "the menu or the settings")
    if "Nastavení Vornu" not in j.text():
        j.click(text="Nastavení")
    in_czech(j, "the settings after the re-init", "Nastavení Vornu", "Osobní kód není vytvořen")
    j.shot("settings-without-code")
    j.stop()


CASES = {
    "init-pin": case_init_pin,
    "open-pin": case_open_pin,
    "reinit": case_reinit,
    "change": case_change,
    "rechange": case_rechange,
    "erase": case_erase,
    "exuse": case_exuse,
    "told-failures": case_told_failures,
    "erase-code": case_erase_code,
    "identity-link": case_identity_link,
    "otp": case_otp,
    "wrong-pin-lock": case_wrong_pin_lock,
    "change-pin": case_change_pin,
    "remove": case_remove,
    "way-back": case_way_back,
    "recover": case_recover,
    "run-ends": case_run_ends,
    "czech": case_czech,
}


def keep_log(session):
    """The program's log beside the row's screens, for a look afterwards."""
    shots = session.args.shots and os.path.join(session.args.shots, session.args.case)
    if shots and os.path.isdir(shots) and os.path.exists(session.log):
        shutil.copy(session.log, os.path.join(shots, "vorn.log"))


def main():
    return dt.main(CASES, before_close=keep_log)


if __name__ == "__main__":
    sys.exit(main())
