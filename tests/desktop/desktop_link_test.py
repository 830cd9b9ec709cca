#!/usr/bin/env python3
"""Desktop suites of scanning and of linking two installations: programs of
their own (each its own instance on the session bus and its own store),
driven by clicks and keys only, a picture of the screen at each step.

  DesktopScan: a launch read from a picture the user picks (PNG, JPEG) or
  pastes, a picture without a code and one whose code is no launch text;
  each checked by what the server saw.
  DesktopLink: two installations of a new user linked as replicas through
  the server's meeting room, the second reading the first one's code from a
  picture of its window; then a change on the first (an identity at another
  server) reaches the second with the synchronisation records of its next
  open. A recall on either side, before anyone entered, once the second
  entered, or at the second one's confirmation, ends both and leaves both
  stores as they were. With a personal code on the first, the first enters
  it on its keyboard once the second confirmed; both link, and the code
  opens on both afterwards.
"""
import base64
import hashlib
import json
import os
import re
import subprocess
import sys
import time
import urllib.request
import zlib
import struct

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_test as dt  # noqa: E402

Failure = dt.Failure

# The words of the room's picture: on the second, with the question; on the
# first, while it waits for the second one's answer.
ASKS_TO_CONFIRM = "Check that both devices show this picture, then confirm the replica."
SHOWS_THE_PICTURE = "then confirm the replica on the other device."
# The working page of the side that waits while the code is entered on the other.
WAITS_FOR_THE_OTHER_CODE = "Enter your personal code on the other device."
check = dt.check
wait_until = dt.wait_until


class Program(dt.ProgramFiles):
    """One installation: a program of its own instance, store and probes."""

    def __init__(self, session, name, server):
        self.session = session
        self.name = name
        self.code = None
        self.store = session.path("store-" + name)
        self.page_file = session.path("page-" + name + ".txt")
        self.result = session.path("result-" + name + ".txt")
        self.log = session.path("log-" + name + ".txt")
        command = [session.args.program, "--instance", name, "--store", self.store, "--ca-file", server.ca,
                   "--test-result", self.result, "--test-page", self.page_file]
        self.process = self.start_program(session, command, "the program " + name)
        wait_until(lambda: self.page().get("text"), 60, "the first screen of " + name)

    def page(self):
        try:
            with open(self.page_file) as f:
                lines = dict(line.rstrip("\n").split(": ", 1) for line in f if ": " in line)
            page = json.loads(lines.get("page", "null"))
            page = json.loads(page) if isinstance(page, str) else page
            if isinstance(page, dict):
                page["probe"] = lines.get("probe")
            return page if isinstance(page, dict) else {}
        except (FileNotFoundError, ValueError):
            return {}

    def text(self):
        return self.page().get("text") or ""

    def window(self):
        # Its window, once it is viewable: for a moment after a run ends the
        # program's window may be drawn anew and not found as viewable.
        windows = dt.viewable_windows(self.session, self.process, 30, "a window of " + self.name, or_ended=True)
        check(self.process.poll() is None, "%s ended (%s):\n%s" % (self.name, self.process.returncode,
                                                                   self.log_text()[-3000:]))
        check(windows, "no window of " + self.name)
        return str(windows[0])

    def raise_window(self):
        self.session.run(["xdotool", "windowraise", self.window()])

    def click(self, command=None, text=None, what=None, id=None):
        """A click on the control that runs `command`, shows `text` or has the `id`."""
        def found(page):
            for control in page.get("controls") or []:
                if ((command and control.get("command") == command) or (text and control.get("text") == text) or
                        (id and control.get("id") == id)):
                    return control
            return None
        wait_until(lambda: found(self.page()), 30, "%s on %s: %s" % (what or command or text, self.name,
                                                                    self.text()[:300]))
        # Where it is once the page stopped moving: a click during the layout
        # lands beside it.
        spot = dt.settled(self.page, found, "%s on %s" % (what or command or text, self.name))
        self.raise_window()
        self.session.run(["xdotool", "mousemove", "--window", self.window(), str(int(spot["x"])), str(int(spot["y"])),
                          "click", "1"])

    def shot(self, shots, what, settle=0):
        """A picture of this program's window in front (after a run, once
        the page it returned to has had `settle` seconds to load)."""
        self.raise_window()
        time.sleep(settle)
        return shots.take(self.name + "-" + what)

    def controls(self):
        return self.page().get("controls") or []

    def shows(self, text):
        return text in self.text()

    def wait_for(self, text, seconds=90):
        wait_until(lambda: self.shows(text) or self.process.poll() is not None, seconds,
                   "%r on %s: %s" % (text, self.name, self.text()[:300]))
        check(self.process.poll() is None, "%s ended:\n%s" % (self.name, self.log_text()[-3000:]))

    def identity_file(self):
        try:
            with open(os.path.join(self.store, "KELMAR-VORN.dat")) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def stored(self):
        """Every file of the identity store, by name and content digest."""
        out = {}
        for name in sorted(os.listdir(self.store)) if os.path.isdir(self.store) else []:
            path = os.path.join(self.store, name)
            if os.path.isfile(path) and name.startswith("KELMAR-VORN"):
                with open(path, "rb") as f:
                    out[name] = hashlib.sha256(f.read()).hexdigest()
        return out


class Shots:
    """A PNG of the screen for each step, numbered in order."""

    def __init__(self, session, case):
        self.folder = os.path.join(session.args.shots, case)
        os.makedirs(self.folder, exist_ok=True)
        for old in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, old))
        self.count = 0
        self.tell = session.args.tell

    def take(self, what):
        self.count += 1
        path = os.path.join(self.folder, "%02d-%s.png" % (self.count, what))
        # A frame after the last change is out.
        time.sleep(0.5)
        dt.screenshot(path)
        self.tell("screen: " + path)
        return path


def _field(text, name):
    found = re.search(r'\b%s=(null|"([^"]*)")' % name, text)
    return found.group(2) if found and found.group(1) != "null" else None


def store_state(program):
    """What the identity file tells of the user: the servers of the identities
    in use, the replica server and its type, the home server, the servers of
    the replica factor, and the shared secret (its digest only) with its id."""
    text = program.identity_file()
    state = {"identities": [], "replica": None, "replicaType": None, "home": None, "replicaFactor": [],
             "secret": None, "secretId": None}
    if not text:
        return state
    body = text.split("lfMemRecord=", 1)
    for chunk in re.split(r"(?<!lf)memRecord=\{", body[0])[1:]:
        if _field(chunk, "idStatus") == "ON":
            state["identities"].append(_field(chunk, "spid"))
    if len(body) == 2:
        lf = body[1]
        for name, key in (("replicaVuxSpid", "replica"), ("replicaType", "replicaType"), ("homeSpid", "home"),
                          ("vornSharedSecretId", "secretId")):
            state[key] = _field(lf, name)
        secret = _field(lf, "vornSharedSecret")
        state["secret"] = hashlib.sha256(secret.encode()).hexdigest()[:16] if secret else None
        # The factor records: the replica factor is technology 5; a server
        # counts while its reference there is live (an id or a new one).
        for factor in lf.split("localFactorTechnologyIndex=")[1:]:
            if factor.startswith('"5"'):
                for spid, reference, pending in re.findall(
                        r'\{spid="([^"]*)".*?\breferenceId="(-?\d+)",newReferenceId="(-?\d+)"',
                        factor.split("alternativeLf=")[0]):
                    if reference != "-2147483648" or pending != "-2147483648":
                        state["replicaFactor"].append(spid)
    return state


def blank_png(path, width=300, height=300):
    rows = b"".join(b"\0" + b"\xff" * (width * 3) for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))
    return path


def code_picture(server, text, path, kind="png"):
    """The server's picture of a text as a QR code."""
    request = urllib.request.Request("http://127.0.0.1:%d/control/code-picture?format=%s" % (server.http, kind),
                                     method="POST", data=text.encode())
    with urllib.request.urlopen(request, timeout=10) as reply, open(path, "wb") as out:
        out.write(reply.read())
    return path


def protocol_requests(server):
    return [r for r in server.control("GET", "/control/requests") if r.get("operation") == "KELMARrequest"]


def open_scan(program, shots):
    """The menu's scan entry: the file chooser (or the paste question) opens."""
    program.click(command="SETTINGS", what="the menu button")
    wait_until(lambda: any(c.get("command") == "SCAN" for c in program.page().get("controls") or []), 30,
               "the scan entry in the settings")
    shots.take("settings-with-scan")
    program.click(command="SCAN", what="the scan entry")


def dialog_window(session, name):
    found = session.run(["xdotool", "search", "--onlyvisible", "--name", name]).stdout.split()
    return found[0] if found else None


def focused(session):
    return session.run(["xdotool", "getwindowfocus"]).stdout.strip()


def pick_file(program, shots, path):
    """In the file chooser: the path typed into its location field, then Enter."""
    session = program.session
    wait_until(lambda: dialog_window(session, "Choose the picture"), 30, "the file chooser")
    window = dialog_window(session, "Choose the picture")
    # Keys go to the focused window, as a user's do: the chooser's, once it has the focus.
    session.run(["xdotool", "windowfocus", "--sync", window])
    wait_until(lambda: focused(session) == window, 30, "the file chooser to have the focus")
    shots.take("file-chooser")
    # A path that begins with "/" opens the location field wherever the chooser is.
    session.run(["xdotool", "type", "--delay", "20", path])
    shots.take("file-typed")
    session.run(["xdotool", "key", "Return"])
    wait_until(lambda: not dialog_window(session, "Choose the picture"), 30, "the file chooser to close")


def paste_picture(program, shots, path):
    """The picture on the clipboard, then the question's Paste button."""
    session = program.session
    # In the foreground, so that it ends with the case.
    holder = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", path],
                              env=session.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    session.processes.append(holder)
    time.sleep(1)
    open_scan(program, shots)
    wait_until(lambda: dialog_window(session, "Scan a code"), 30, "the paste question")
    window = dialog_window(session, "Scan a code")
    # Drawn a moment after it maps.
    time.sleep(1)
    shots.take("paste-question")
    geometry = dict(line.strip().split(": ", 1) for line in
                    session.run(["xdotool", "getwindowgeometry", "--shell", window]).stdout.replace("=", ": ").splitlines()
                    if ": " in line)
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    # The question's last button, at its bottom right: Paste.
    session.run(["xdotool", "mousemove", "--window", window, str(width - 45), str(height - 34), "click", "1"])
    wait_until(lambda: not dialog_window(session, "Scan a code"), 30, "the paste question to close")


def launch_scanned(session, case, kind):
    """A new user scans a server's launch: an init runs to its end and the
    program holds the key the server holds."""
    server = dt.RefServer(session)
    shots = Shots(session, case)
    program = Program(session, "scanner", server)
    shots.take("welcome")
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    picture = code_picture(server, launch, session.path("launch." + ("jpg" if kind == "jpeg" else "png")),
                           "jpeg" if kind == "jpeg" else "png")
    if kind == "paste":
        paste_picture(program, shots, picture)
    else:
        open_scan(program, shots)
        pick_file(program, shots, picture)
    wait_until(lambda: program.statuses() or program.process.poll() is not None, 90, "the scanned run")
    shots.take("after-the-run")
    check(program.statuses()[-1:] == ["status: OK"], "the scanned run: %s\n%s" % (program.results(), program.log_text()))
    expected = server.control("GET", "/control/authkey")["authKey"]
    digests = [line.split(": ", 1)[1] for line in program.results().splitlines() if line.startswith("auth key sha256: ")]
    check(expected and digests[-1:] == [hashlib.sha256(base64.b64decode(expected)).hexdigest()],
          "the program holds another key than the server")
    check(protocol_requests(server), "the server saw no run")
    check(program.stored(), "the scanned init stored no identity")
    session.args.tell("%s: the scanned launch ran to its end with the server's key" % case)


def refused_picture(session, case, make):
    """A picture that starts nothing: the window says why; the server sees nothing."""
    server = dt.RefServer(session)
    shots = Shots(session, case)
    program = Program(session, "scanner", server)
    path, said = make(server)
    open_scan(program, shots)
    pick_file(program, shots, path)
    wait_until(lambda: said in program.text(), 30, "the words %r: %s" % (said, program.text()[:300]))
    shots.take("refused")
    program.click(text="OK", what="the OK button")
    # The OK takes the warning off the window.
    wait_until(lambda: said not in program.text(), 30, "the warning to go: " + program.text()[:300])
    shots.take("after-ok")
    check(not program.statuses(), "a run started: " + program.results())
    check(not protocol_requests(server), "the server saw a run")
    check(not program.stored(), "something was stored")
    session.args.tell("%s: the window said %r and nothing reached the server" % (case, said))


def case_scan_png(session):
    launch_scanned(session, "scan-png", "png")


def case_scan_jpeg(session):
    launch_scanned(session, "scan-jpeg", "jpeg")


def case_scan_pasted(session):
    launch_scanned(session, "scan-pasted", "paste")


def case_scan_no_code(session):
    refused_picture(session, "scan-no-code",
                    lambda server: (blank_png(session.path("blank.png")), "The picture holds no QR code."))


def case_scan_not_a_launch(session):
    refused_picture(session, "scan-not-a-launch",
                    lambda server: (code_picture(server, "https://example.org/a/page", session.path("web.png")),
                                    "The QR code is not valid."))


def type_code(program, shots, text):
    """The settings' entry for a code typed in: the text typed into its field, then OK."""
    program.click(command="SETTINGS", what="the menu button")
    wait_until(lambda: any(c.get("command") == "ENTER_CODE" for c in program.controls()), 30,
               "the entry for a typed code in the settings")
    program.click(command="ENTER_CODE", what="the entry for a typed code")
    program.wait_for("Type or paste the text", 30)
    program.click(id="vorn-text-input", what="the code's field")
    program.session.run(["xdotool", "type", "--delay", "15", text], timeout=120)
    # The keys are in once the field holds them all (a busy window takes them later).
    wait_until(lambda: any(t["id"] == "vorn-text-input" and t.get("length") == len(text)
                           for t in program.page().get("targets") or []), 60, "the typed code in its field")
    program.shot(shots, "code-typed")
    program.click(text="OK", what="the code's OK")


def shown_code(program):
    """The code's text as the installation that shows it writes it under its picture."""
    for line in program.text().splitlines():
        if line.strip().startswith("kelmar://callback?") and "localLink" in line:
            return line.strip()
    return None


def scanned_init(program, server, shots):
    """The installation's first identity, from a scanned launch."""
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    open_scan(program, shots)
    pick_file(program, shots, code_picture(server, launch, program.session.path("init-%s.png" % program.name)))
    wait_until(lambda: program.statuses(), 90, "the init of " + program.name)
    check(program.statuses()[-1:] == ["status: OK"], "the init: " + program.results())


def show_link_code(first, server, shots):
    """The server asks the first installation for a link: its code shows."""
    launch = server.control("POST", "/control/launch?op=link&scheme=https")["launch"]
    open_scan(first, shots)
    pick_file(first, shots, code_picture(server, launch, first.session.path("link-launch.png")))
    first.wait_for("localLink", 60)
    first.shot(shots, "shows-the-code")


def room_state(server):
    room = server.control("GET", "/control/room")
    return {k: v for k, v in room.items() if k != "messages"}


def scan_window(second, first, shots):
    """The second installation reads the code from a picture of the first one's window."""
    picture = first.shot(shots, "code-for-the-second")
    open_scan(second, shots)
    pick_file(second, shots, picture)


def confirmed_on_the_second(first, second, server, shots):
    """The first shows the link's code, the second reads it from a picture of
    the first window; both show the room's picture, and the user says Yes on the second."""
    show_link_code(first, server, shots)
    scan_window(second, first, shots)
    second.wait_for(ASKS_TO_CONFIRM)
    second.shot(shots, "confirm-the-replica")
    first.wait_for(SHOWS_THE_PICTURE)
    first.shot(shots, "shows-the-room-picture")
    second.click(text="Yes", what="the confirmation's Yes")
    second.shot(shots, "after-yes")


def linked_pair(session, case, shots):
    """A new user's first installation with its identity and a second one at its welcome screen."""
    server = dt.RefServer(session)
    first = Program(session, "first", server)
    first.shot(shots, "welcome")
    scanned_init(first, server, shots)
    first.shot(shots, "after-init", settle=2.5)
    second = Program(session, "second", server)
    second.shot(shots, "welcome")
    return server, first, second


def case_link_replica(session):
    """Two installations linked as replicas by clicks and keys: the first
    shows the code, the second reads it from a picture of the first one's
    window and confirms the replica with the picture both show; each side's
    screens on the way. Both stores then hold the replica and the same shared
    secret. The first gets an identity at another server; the second one's
    next open against the server brings it the synchronisation records of
    that change, and its key is the server's."""
    shots = Shots(session, "link-replica")
    server, first, second = linked_pair(session, "link-replica", shots)
    runs = len(first.statuses())
    confirmed_on_the_second(first, second, server, shots)
    # No code is asked anywhere: neither side sends the user to the other device for one.
    told = []

    def linked_on_the_second():
        told.extend(p.name for p in (first, second) if p.shows(WAITS_FOR_THE_OTHER_CODE))
        return "final action: BACK_TO_READER" in second.results()
    wait_until(linked_on_the_second, 120, "the link's end on the second: %s" % room_state(server))
    check(not told, "without a code, %s said the code is entered on the other device" % sorted(set(told)))
    second.wait_for("Success", 30)
    second.shot(shots, "linked", settle=2.5)
    wait_until(lambda: len(first.statuses()) > runs, 120, "the link's end on the first: %s" % room_state(server))
    check(first.statuses()[-1] == "status: OK", "the first's link: " + first.results())
    first.wait_for("Signed in", 30)
    first.shot(shots, "linked", settle=2.5)
    room = room_state(server)
    check(room["secondProved"] is True and not room["peerFailure"] and room["identities"] == 2 and
          not room["firstGone"] and not room["secondGone"], "the server after the link: %s" % room)
    check(room["firstStatuses"][-1:] == ["OK"] and room["secondStatuses"][-1:] == ["OK"] and
          "COR" in room["firstStatuses"], "the statuses the room relayed: %s" % room)
    a, b = store_state(first), store_state(second)
    spid = "peer.example"
    for name, state in (("first", a), ("second", b)):
        check(state["identities"] == [spid] and state["replica"] == spid and state["home"] == spid and
              state["replicaFactor"] == [spid] and state["secret"], "the %s store after the link: %s" % (name, state))
    check(a["secret"] == b["secret"] and a["secretId"] == b["secretId"],
          "the two installations hold different shared secrets: %s %s" % (a, b))
    second.click(text="Done", what="the link's Done")
    second.shot(shots, "after-done")
    session.args.tell("link-replica: both installations hold the replica %s" % b)

    # A change on the first: an identity at another server of the user.
    other = dt.RefServer(session, spid="other.example")
    runs = len(first.statuses())
    launch = other.control("POST", "/control/launch?op=init&scheme=http")["launch"]
    open_scan(first, shots)
    pick_file(first, shots, code_picture(other, launch, session.path("init-other.png")))
    wait_until(lambda: len(first.statuses()) > runs, 120, "the first's init at the other server")
    check(first.statuses()[-1] == "status: OK", "the init at the other server: " + first.results())
    first.shot(shots, "after-the-other-init", settle=2.5)
    a = store_state(first)
    check(sorted(a["identities"]) == ["other.example", spid] and "other.example" in a["replicaFactor"],
          "the first store after its init at the other server: %s" % a)
    relay = server.control("GET", "/control/room")["relay"]
    check(sum(relay["sent"].values()) >= 1 and "SynchronizeNew##RF" in relay["methods"],
          "the replica server kept no synchronisation records of the first: %s" % relay)

    # The open of the second against the server brings it the change.
    runs = len(second.statuses())
    launch = server.control("POST", "/control/launch?op=open&scheme=https")["launch"]
    open_scan(second, shots)
    pick_file(second, shots, code_picture(server, launch, session.path("open-second.png")))
    wait_until(lambda: len(second.statuses()) > runs, 120, "the second's open")
    second.shot(shots, "after-its-open", settle=2.5)
    check(second.statuses()[-1] == "status: OK", "the second's open: " + second.results())
    expected = server.control("GET", "/control/authkey")["authKey"]
    digests = [line.split(": ", 1)[1] for line in second.results().splitlines() if line.startswith("auth key sha256: ")]
    check(expected and digests[-1:] == [hashlib.sha256(base64.b64decode(expected)).hexdigest()],
          "the second holds another key than the server")
    relay = server.control("GET", "/control/room")["relay"]
    check(sum(relay["handed"].values()) >= 1, "the server handed the second nothing: %s" % relay)
    b = store_state(second)
    check(b["identities"] == [spid] and sorted(b["replicaFactor"]) == ["other.example", spid],
          "the second store after its open: %s" % b)
    session.args.tell("link-replica: the second's open brought the change: %s" % b)


# The user's personal code: pictures of the keyboard, by their place on the
# keyboard where it is made; a user remembers the pictures, which another
# installation shows in other places.
CODE = [3, 14, 3, 9]
# The second's own code beside the first one's: other places, other pictures.
OWN_CODE = [7, 1, 12, 1]


def pictures(program):
    """The keyboard's keys by picture: the mark of each picture and its key."""
    return {t.get("picture"): t["id"] for t in program.page().get("targets") or []
            if t["id"].startswith("pin-") and t.get("picture")}


def pictures_of(program, places):
    """The marks of the pictures at these places of the keyboard shown."""
    by_key = {key: mark for mark, key in pictures(program).items()}
    return [by_key["pin-%d" % place] for place in places]


def keyboard(program, fresh=True):
    """A picture keyboard is shown (on which nothing is chosen yet: its OK is
    not drawn; it keeps its place hidden, so only what is drawn counts)."""
    ids = {t.get("id") for t in program.page().get("targets") or []}
    return "pin-0" in ids and "reset" in ids and (not fresh or "ok" not in ids)


def enter_code(program, shots, code, what):
    """The code on the keyboard shown: each of its pictures clicked (a list
    of places, the first time, else of pictures' marks), then OK."""
    wait_until(lambda: keyboard(program) or program.process.poll() is not None, 90,
               "the keyboard on %s: %s" % (program.name, program.text()[:300]))
    program.shot(shots, what)
    keys = pictures(program)
    for picture in code:
        key = "pin-%d" % picture if isinstance(picture, int) else keys.get(picture)
        check(key, "%s shows no key of the picture %s" % (program.name, picture))
        program.click(id=key, what="the picture " + key)
        # One more dot is filled before the next picture.
        time.sleep(0.3)
    program.shot(shots, what + "-entered")
    program.click(id="ok", what="the keyboard's OK")
    # The next keyboard, if any, is a page of its own with nothing chosen.
    wait_until(lambda: not keyboard(program, fresh=False) or keyboard(program), 30,
               "the keyboard to go on " + program.name)


def run_with_code(program, server, shots, op, code, entries, what):
    """A launch of the server read from a picture, with the personal code
    entered on each keyboard it asks for; the run's status."""
    runs = len(program.statuses())
    launch = server.control("POST", "/control/launch?op=%s&scheme=https" % op)["launch"]
    open_scan(program, shots)
    pick_file(program, shots, code_picture(server, launch, program.session.path("%s-%s.png" % (op, program.name))))
    for entry in range(entries):
        # A new code is first explained: its Continue leads to the keyboard.
        wait_until(lambda: keyboard(program) or any(c.get("text") == "Continue" for c in program.controls()) or
                   len(program.statuses()) > runs, 90, "%s: the keyboard" % what)
        if len(program.statuses()) > runs:
            break
        if not keyboard(program):
            program.shot(shots, what + "-hint")
            program.click(text="Continue", what="the hint's Continue")
            wait_until(lambda: keyboard(program), 60, "%s: the keyboard after the hint" % what)
        if code and isinstance(code[0], int):
            # The pictures the user chose on the keyboard the code is made on.
            code = pictures_of(program, code)
        enter_code(program, shots, code, "%s-code-%d" % (what, entry + 1))
    program.code = code
    wait_until(lambda: len(program.statuses()) > runs, 120, "the end of " + what)
    program.shot(shots, what + "-ended", settle=2.5)
    return program.statuses()[-1]


def link_with_code(session, case, holders):
    """The installations named in `holders` have a personal code of their
    own; the second confirms the replica and the side that verifies the
    link's factor is asked for its code, entered on its keyboard."""
    shots = Shots(session, case)
    server = dt.RefServer(session)
    first = Program(session, "first", server)
    first.shot(shots, "welcome")
    first.code = None
    if "first" in holders:
        status = run_with_code(first, server, shots, "init-pin", CODE, 2, "first-init-with-code")
        check(status == "status: OK", "the init with a personal code: " + first.results())
    else:
        scanned_init(first, server, shots)
    second = Program(session, "second", server)
    second.shot(shots, "welcome")
    second.code = None
    if "second" in holders:
        # The second has an identity of its own with a personal code.
        own = OWN_CODE if "first" in holders else CODE
        status = run_with_code(second, server, shots, "init-pin", own, 2, "second-init-with-code")
        check(status == "status: OK", "the second's init with a personal code: " + second.results())
    runs = {p.name: len(p.statuses()) for p in (first, second)}
    confirmed_on_the_second(first, second, server, shots)
    # The side that verifies the link's factor asks for its code: the second
    # when it has one (it confirmed the link, and sends its factors: the
    # first one's own code gives way to its code), else the first.
    program = second if "second" in holders else first
    wait_until(lambda: keyboard(program) or program.process.poll() is not None, 90,
               "the keyboard on %s: %s" % (program.name, program.text()[:300]))
    # Meanwhile the other side's working page says where the code is
    # entered: with a code on both, the server tells the first that the
    # second verifies with its own.
    other = first if program is second else second
    other.wait_for(WAITS_FOR_THE_OTHER_CODE, 30)
    other.shot(shots, "%s-waits-for-the-other-code" % other.name)
    enter_code(program, shots, program.code, "%s-asks-its-code" % program.name)
    for program in (first, second):
        wait_until(lambda: len(program.statuses()) > runs[program.name], 120,
                   "the link's end on the %s: %s" % (program.name, room_state(server)))
    first.shot(shots, "first-after-the-link", settle=2.5)
    second.shot(shots, "second-after-the-link", settle=2.5)
    for program in (first, second):
        check(not program.shows(WAITS_FOR_THE_OTHER_CODE),
              "%s still says the code is entered on the other device" % program.name)
    return server, shots, first, second


def opens_with_code(program, server, shots, what, code):
    status = run_with_code(program, server, shots, "open-pin", code, 1, what)
    check(status == "status: OK", "%s: %s\n%s" % (what, status, program.results()))
    session_state = server.control("GET", "/control/state")
    verdicts = session_state.get("factorVerdicts") or []
    check(verdicts and verdicts[-1].get("proved"), "%s: the server did not take the code: %s" % (what, verdicts))


def linked_with_code(session, case, holders):
    """A link while `holders` have a personal code: both say it went
    through, both hold the replica and the same shared secret, and the code
    the pair keeps (the second one's when it had one, else the first's)
    opens on both afterwards."""
    server, shots, first, second = link_with_code(session, case, holders)
    room = room_state(server)
    check(first.statuses()[-1] == "status: OK", "the first's link: %s %s" % (first.results(), room))
    check(not room["peerFailure"], "the server found a fault: %s" % room)
    # The first goes back to the server's page, the second says so itself.
    first.wait_for("Signed in", 30)
    second.wait_for("Success", 30)
    a, b = store_state(first), store_state(second)
    check(a["secret"] and a["secret"] == b["secret"] and b["replica"] == "peer.example",
          "the stores after the link: %s %s" % (a, b))
    second.click(text="Done", what="the link's Done")
    opens_with_code(first, server, shots, "first-opens-with-the-code", second.code or first.code)
    opens_with_code(second, server, shots, "second-opens-with-the-code", second.code or first.code)
    session.args.tell("%s: both linked and both open with the code" % case)


def case_link_with_code(session):
    linked_with_code(session, "link-with-code", ("first",))


def case_link_with_code_second(session):
    linked_with_code(session, "link-with-code-second", ("second",))


def case_link_with_code_both(session):
    linked_with_code(session, "link-with-code-both", ("first", "second"))


def case_link_wrong_code(session):
    """The first has a personal code and the user enters a wrong one when the
    link asks for it: both sides end and say the link failed, the first keeps
    its factors, the second holds nothing of the link, and the right code
    opens on the first afterwards. Both say the code was wrong."""
    shots = Shots(session, "link-wrong-code")
    server = dt.RefServer(session)
    first = Program(session, "first", server)
    status = run_with_code(first, server, shots, "init-pin", CODE, 2, "first-init-with-code")
    check(status == "status: OK", "the init with a personal code: " + first.results())
    marks = first.code
    second = Program(session, "second", server)
    first_before = store_state(first)
    runs = len(first.statuses())
    confirmed_on_the_second(first, second, server, shots)
    # The same pictures in another order: not the code.
    enter_code(first, shots, list(reversed(marks)), "first-enters-a-wrong-code")
    first.shot(shots, "first-after-its-wrong-code", settle=5)
    second.shot(shots, "second-after-the-first-one-s-wrong-code")
    wait_until(lambda: len(first.statuses()) > runs, 120, "the link's end on the first: %s" % room_state(server))
    wait_until(lambda: second.statuses(), 120, "the link's end on the second: %s" % room_state(server))
    first.shot(shots, "first-after-the-wrong-code", settle=2.5)
    second.shot(shots, "second-after-the-wrong-code", settle=2.5)
    for program in (first, second):
        program.wait_for(WRONG_CODE, 30)
    check(second.statuses()[-1] != "status: OK", "second: %s" % second.results())
    check(store_state(first) == first_before, "the first store changed: %s %s" % (store_state(first), first_before))
    after = store_state(second)
    check(after["replica"] is None and after["secret"] is None, "the second store after the failure: %s" % after)
    # The new second is as it was: its welcome, none of the server's workspace.
    second.click(text="Done", what="the result's Done on the second")
    wait_until(lambda: "Hello" in second.text() and "Continue" in second.text(), 30,
               "the welcome of the second: " + second.text()[:300])
    second.shot(shots, "second-welcome-after-the-failure", settle=2.5)
    check("Workspace Apps" not in second.text() and "Reference portal" not in second.text(),
          "the second lists the server's workspace: " + second.text()[:300])
    opens_with_code(first, server, shots, "first-opens-with-its-code", marks)
    session.args.tell("link-wrong-code: both ended; the new second shows its welcome; the first opens with its code")


def case_link_recall_second(session):
    """The user says No to the replica on the second installation: both end
    and say so, and neither store holds a replica; the second holds no
    identity."""
    shots = Shots(session, "link-recall-second")
    server, first, second = linked_pair(session, "link-recall-second", shots)
    first_before = store_state(first)
    runs = len(first.statuses())
    show_link_code(first, server, shots)
    scan_window(second, first, shots)
    second.wait_for(ASKS_TO_CONFIRM)
    second.shot(shots, "confirm-the-replica")
    second.click(text="No", what="the confirmation's No")
    wait_until(lambda: second.statuses(), 120, "the link's end on the second: %s" % room_state(server))
    second.shot(shots, "after-no")
    wait_until(lambda: len(first.statuses()) > runs, 120, "the link's end on the first: %s" % room_state(server))
    first.shot(shots, "after-the-recall")
    # The second says what its user did, the first why its link ended.
    second.wait_for(NOT_ACCEPTED, 30)
    first.wait_for(OTHER_CANCELLED, 30)
    # The second's link did not go through; the first's run is its open, whose
    # end the server may still have confirmed.
    check(second.statuses()[-1] == "status: refused", "second: %s" % second.results())
    room = room_state(server)
    check(room["secondStatuses"] == ["NAU"] and "COR" not in room["firstStatuses"], "the room: %s" % room)
    check(store_state(first) == first_before, "the first store changed: %s %s" % (store_state(first), first_before))
    after = store_state(second)
    check(after["identities"] == [] and after["replica"] is None and after["replicaFactor"] == [] and
          after["secret"] is None, "the second store after the recall: %s" % after)
    opens_afterwards(server, shots, [first])


def case_link_recall_first(session):
    """The second installation types in the code the first shows as text and
    enters the room (the server made its identity there in place); the user
    recalls the link on the first, which still shows its code: both end and
    say so, neither store holds the link, the second holds no identity."""
    shots = Shots(session, "link-recall-first")
    server, first, second = linked_pair(session, "link-recall-first", shots)
    first_before = store_state(first)
    runs = len(first.statuses())
    show_link_code(first, server, shots)
    # The first is told nobody entered, whoever did: it keeps showing its code.
    server.control("POST", "/control/room?hold=1")
    code = shown_code(first)
    check(code, "the first shows no code's text: " + first.text()[:300])
    type_code(second, shots, code)
    wait_until(lambda: room_state(server)["secondRounds"] >= 2, 60, "the second in the room: %s" % room_state(server))
    check(room_state(server)["identities"] == 2, "the server made no identity for the second")
    second.shot(shots, "in-the-room")
    first.shot(shots, "still-shows-the-code")
    first.click(text="Cancel", what="the code screen's Cancel")
    wait_until(lambda: len(first.statuses()) > runs, 60, "the link's end on the first")
    wait_until(lambda: second.statuses(), 60, "the link's end on the second: %s" % room_state(server))
    for program, words in ((first, NOT_ACCEPTED), (second, OTHER_CANCELLED)):
        program.wait_for(words, 30)
        program.shot(shots, "after-the-recall")
    # The first one's run itself went through (its open); the second's link did not.
    check(second.statuses()[-1] == "status: refused", "second: %s" % second.results())
    room = room_state(server)
    check(room["firstGone"] == "NAU" and room["secondProved"] is not True, "the room: %s" % room)
    check(store_state(first) == first_before, "the first store changed: %s %s" % (store_state(first), first_before))
    after = store_state(second)
    check(after["identities"] == [] and after["replica"] is None and after["replicaFactor"] == [] and
          after["secret"] is None, "the second store after the recall: %s" % after)
    opens_afterwards(server, shots, [first])
    session.args.tell("link-recall-first: both said so; the second holds nothing of the link")


def case_link_recall(session):
    """The first installation shows the link's code and the user recalls the
    link there: the first ends, says so, and both stores stay as they were;
    the server's room tells the recall."""
    server = dt.RefServer(session)
    shots = Shots(session, "link-recall")
    first = Program(session, "first", server)
    scanned_init(first, server, shots)
    shots.take("first-after-init")
    second = Program(session, "second", server)
    shots.take("second-welcome")
    first_before, second_before = first.stored(), second.stored()
    check(first_before and not second_before, "the stores before the link: %s %s" % (first_before, second_before))
    runs = len(first.statuses())
    show_link_code(first, server, shots)
    room = server.control("GET", "/control/room")
    check(room["opened"], "the server opened no room: %s" % room)
    first.click(text="Cancel", what="the code screen's Cancel")
    wait_until(lambda: len(first.statuses()) > runs, 60, "the link's end on the first installation")
    shots.take("first-after-recall")
    wait_until(lambda: "not accepted" in first.text(), 30, "the recall's words: " + first.text()[:300])
    # The link began on the scan's screen, whose chooser is gone: Done leads home.
    first.click(text="Done", what="the result's Done")
    wait_until(lambda: "not accepted" not in first.text(), 30, "a screen after the Done: " + first.text()[:300])
    shots.take("first-after-done")
    check("Choose the picture" not in first.text() and any(c.get("command") == "SETTINGS" for c in first.controls()),
          "Done after the failed link led to %r, controls %s" % (first.text()[:300], first.controls()))
    check(set(first.stored()) == set(first_before), "the recall changed the first store's files")
    check(second.stored() == second_before, "the recall changed the second store")
    room = server.control("GET", "/control/room")
    # Nobody entered: no second identity at the server, no round of the second installation.
    check(room["secondRounds"] == 0 and room["firstPhase"] == 0 and room["identities"] == 1,
          "the room after the recall: %s" % {k: v for k, v in room.items() if k != "messages"})
    opens_afterwards(server, shots, [first])
    session.args.tell("link-recall: the first installation ended the link; both stores are as they were")


# The words a side ends a link on: its own user's cancel, the other side's
# cancel, a wrong personal code, the other side's failure.
NOT_ACCEPTED = "The operation was not accepted."
OTHER_CANCELLED = "The other device cancelled."
WRONG_CODE = "The personal code was wrong."
OTHER_FAILED = "The link failed on the other device."
# The room's words for a side that went silent (its program closed).
ROOM_TIMED_OUT = "The confirmation in the meeting room timed out."


def end_by(program, how, shots, what):
    """The user ends what `program` shows: a click on its Cancel (or No), or Escape."""
    program.shot(shots, what)
    if how == "kill":
        # The program closes mid-link, as a crash or a power cut would end it.
        program.process.kill()
        program.process.wait(30)
        return
    if how == "close":
        # The user closes the window, as its close button does: the program ends.
        dt.close_window(int(program.window()))
        program.process.wait(30)
        return
    if how == "Escape":
        # Keys go to the focused window, once its page has the focus: a click
        # beside everything first.
        program.raise_window()
        window = program.window()
        program.session.run(["xdotool", "windowfocus", "--sync", window])
        program.session.run(["xdotool", "mousemove", "--window", window, "12", "300", "click", "1"])
        program.session.run(["xdotool", "key", "--clearmodifiers", "Escape"])
    else:
        program.click(text=how, what="%s on %s" % (how, what))
    program.shot(shots, what + "-ended")


def at_the_screen(first, second, server, shots, at):
    """The link is taken to the screen `at`: the first's code ("code"), the
    room's picture on the first while the second asks ("picture" and
    "question"), the keyboard of the side with the code ("keyboard"), or the
    second's working page while the first's keyboard asks ("working")."""
    show_link_code(first, server, shots)
    if at == "code":
        return
    scan_window(second, first, shots)
    second.wait_for(ASKS_TO_CONFIRM)
    first.wait_for(SHOWS_THE_PICTURE)
    if at in ("picture", "question"):
        return
    second.click(text="Yes", what="the confirmation's Yes")
    holder = second if second.code else first
    wait_until(lambda: keyboard(holder) or holder.process.poll() is not None, 90,
               "the keyboard on %s: %s" % (holder.name, holder.text()[:300]))
    holder.shot(shots, "asks-its-code")
    if at == "working":
        wait_until(lambda: any(c.get("id") == "working-cancel" for c in second.controls()), 60,
                   "the working page's Cancel on the second: " + second.text()[:300])


# Where a link is ended and how: the holders of a personal code, the screen,
# the side whose user ends it and the control or key; then the words each
# side ends on (None: that side takes no part yet). A question or keyboard
# of the second that still asks once the first ended closes by itself at its
# next look at the room; the first's keyboard, and any once the other side's
# program was killed (its room cannot know), is answered.
ENDS = {
    "link-escape-first-code": (("first",), "code", "first", "Escape", NOT_ACCEPTED, None),
    "link-cancel-first-picture": (("first",), "picture", "first", "Cancel", NOT_ACCEPTED, OTHER_CANCELLED),
    "link-escape-first-picture": (("first",), "picture", "first", "Escape", NOT_ACCEPTED, OTHER_CANCELLED),
    "link-escape-second-question": (("first",), "question", "second", "Escape", OTHER_CANCELLED, NOT_ACCEPTED),
    "link-cancel-first-keyboard": (("first",), "keyboard", "first", "Cancel", NOT_ACCEPTED, OTHER_CANCELLED),
    "link-cancel-second-keyboard": (("second",), "keyboard", "second", "Cancel", OTHER_CANCELLED, NOT_ACCEPTED),
    "link-escape-first-while-second-keyboard": (("second",), "keyboard", "first", "Escape", NOT_ACCEPTED,
                                                OTHER_CANCELLED),
    "link-cancel-second-working": (("first",), "working", "second", "Cancel", OTHER_CANCELLED, NOT_ACCEPTED),
    "link-second-closed": (("first",), "working", "second", "kill", ROOM_TIMED_OUT, None),
    "link-first-closed": (("second",), "keyboard", "first", "kill", None, ROOM_TIMED_OUT),
    "link-first-window-closed": (("second",), "keyboard", "first", "close", None, OTHER_CANCELLED),
    "link-cancel-second-keyboard-both": (("first", "second"), "keyboard", "second", "Cancel", OTHER_CANCELLED,
                                         NOT_ACCEPTED),
}


def opens_afterwards(server, shots, programs):
    """After a failed link each installation opens as before: with its own
    personal code when it has one, the first (which holds the identity)
    without one otherwise."""
    for program in programs:
        if program.code:
            opens_with_code(program, server, shots, program.name + "-opens-with-its-code", program.code)
        elif program.name == "first":
            runs_before = len(program.statuses())
            launch = server.control("POST", "/control/launch?op=open&scheme=https")["launch"]
            open_scan(program, shots)
            pick_file(program, shots, code_picture(server, launch, program.session.path("open-first.png")))
            wait_until(lambda: len(program.statuses()) > runs_before, 120, "the first's open")
            check(program.statuses()[-1] == "status: OK", "the first's open: " + program.results())


def link_ended(session, case):
    """A link ended by a user on one side at one screen: each side ends on
    its words, neither store holds anything of the link, and each side's
    personal code (and the first's identity) opens afterwards."""
    holders, at, side, how, first_words, second_words = ENDS[case]
    shots = Shots(session, case)
    server = dt.RefServer(session)
    programs = {}
    for name in ("first", "second"):
        program = programs[name] = Program(session, name, server)
        program.code = None
        if name in holders:
            own = OWN_CODE if name == "second" and "first" in holders else CODE
            status = run_with_code(program, server, shots, "init-pin", own, 2, name + "-init-with-code")
            check(status == "status: OK", "%s: the init with a personal code: %s" % (name, program.results()))
        elif name == "first":
            scanned_init(program, server, shots)
    first, second = programs["first"], programs["second"]
    before = {name: store_state(p) for name, p in programs.items()}
    runs = {name: len(p.statuses()) for name, p in programs.items()}
    at_the_screen(first, second, server, shots, at)
    verdicts = len(server.control("GET", "/control/state").get("factorVerdicts") or [])
    actor = programs[side]
    if at == "question":
        end_by(second, how, shots, "the-question")
    elif at == "keyboard" and side != ("second" if second.code else "first"):
        end_by(actor, how, shots, "while-the-other-asks-its-code")
    elif at == "keyboard":
        end_by(actor, how, shots, "its-keyboard")
    else:
        end_by(actor, how, shots, at)
    holder = second if second.code else first
    # The second's question or keyboard that asks while the first ended the
    # link closes by itself; nothing the user enters there reaches the server.
    closes = side == "first" and how != "kill" and (at == "picture" or (at == "keyboard" and holder is second))
    if closes:
        wait_until(lambda: second.process.poll() is not None or not (keyboard(second, fresh=False) or
                                                                        second.shows(ASKS_TO_CONFIRM)), 30,
                   "what asks on the second to close: " + second.text()[:300])
        second.shot(shots, "second-closed-what-asked")
    # The first's keyboard, which asks no room meanwhile, is answered: its
    # side goes on and learns of the end; so is the second's once the
    # first was killed.
    if at == "working" or (at == "keyboard" and side != holder.name and how == "kill"):
        enter_code(holder, shots, holder.code, "%s-enters-its-code" % holder.name)
    for name, words in (("first", first_words), ("second", second_words)):
        program = programs[name]
        if words is None:
            continue
        wait_until(lambda: len(program.statuses()) > runs[name] or program.process.poll() is not None, 120,
                   "the link's end on the %s: %s" % (name, room_state(server)))
        program.wait_for(words, 30)
        program.shot(shots, name + "-after-the-end", settle=2.5)
        # Its screen tells the end (the first's run, an open, may itself have gone through).
        check("Success" not in program.text(), "%s says Success: %s" % (name, program.text()[:300]))
    if closes:
        after = server.control("GET", "/control/state").get("factorVerdicts") or []
        check(len(after) == verdicts, "the server judged a code after the first ended the link: %s" % after)
    gone = programs[side] if how in ("kill", "close") else None

    def kept(state):
        # A store written anew without a secret holds the empty secret's id.
        return dict(state, secretId=state["secretId"] if state["secret"] else None)
    for name, program in programs.items():
        if program is not gone:
            check(kept(store_state(program)) == kept(before[name]), "the %s store changed: %s %s" % (
                name, store_state(program), before[name]))
    room = room_state(server)
    check(room["identities"] == len([n for n in programs if n == "first" or n in holders]),
          "the server kept an identity of the link: %s" % room)
    opens_afterwards(server, shots, [p for p in programs.values() if p is not gone])
    session.args.tell("%s: %s said %r, %s said %r; both open afterwards" % (
        case, "first", first_words, "second", second_words))


CASES = {
    "scan-png": case_scan_png,
    "scan-jpeg": case_scan_jpeg,
    "scan-pasted": case_scan_pasted,
    "scan-no-code": case_scan_no_code,
    "scan-not-a-launch": case_scan_not_a_launch,
    "link-recall": case_link_recall,
    "link-replica": case_link_replica,
    "link-recall-second": case_link_recall_second,
    "link-recall-first": case_link_recall_first,
    "link-with-code": case_link_with_code,
    "link-with-code-second": case_link_with_code_second,
    "link-with-code-both": case_link_with_code_both,
    "link-wrong-code": case_link_wrong_code,
}
CASES.update({name: (lambda session, name=name: link_ended(session, name)) for name in ENDS})


if __name__ == "__main__":
    sys.exit(dt.main(CASES))
