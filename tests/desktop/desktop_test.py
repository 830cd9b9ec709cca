#!/usr/bin/env python3
"""The desktop program started as the desktop starts it, one case per run.

Each case has its own home, data, configuration and store directories; the
session bus and the display are the ones the caller runs under
(dbus-run-session -- xvfb-run -a). Processes are waited for with deadlines.
"""
import argparse
import base64
import ctypes
import ctypes.util
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

LAUNCH_PREFIX = "kelmar://callback"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


class Session:
    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="vorn-desktop-")
        self.env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state")):
            path = os.path.join(self.root, sub)
            os.makedirs(path)
            self.env[name] = path
        self.store = os.path.join(self.root, "store")
        self.result = os.path.join(self.root, "result.txt")
        self.log = os.path.join(self.root, "vorn.log")
        self.processes = []

    def path(self, name):
        return os.path.join(self.root, name)

    def run(self, command, timeout=60):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout)

    def start_primary(self, extra=()):
        command = [self.args.program, "--store", self.store, "--test-result", self.result, *extra]
        log = open(self.log, "w")
        process = subprocess.Popen(command, env=self.env, stdout=log, stderr=subprocess.STDOUT)
        self.processes.append(process)
        wait_until(lambda: "started: yes" in self.results() or process.poll() is not None, 60, "the program to start")
        check(process.poll() is None, "the program ended at start-up:\n" + self.log_text())
        return process

    def results(self):
        try:
            with open(self.result) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def log_text(self):
        try:
            with open(self.log) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(10)
        shutil.rmtree(self.root, ignore_errors=True)


def install(session, program):
    done = session.run([os.path.join(session.args.source, "scripts", "install-desktop"), program])
    check(done.returncode == 0, "install-desktop failed:\n" + done.stdout + done.stderr)
    return os.path.join(session.env["XDG_DATA_HOME"], "applications", "vorn.desktop")


def case_registration(session):
    installed = install(session, session.args.program)
    query = session.run(["xdg-mime", "query", "default", "x-scheme-handler/kelmar"])
    check(query.stdout.strip() == "vorn.desktop", "xdg-mime names " + repr(query.stdout.strip()))
    validate = session.run(["desktop-file-validate", installed])
    check(validate.returncode == 0 and validate.stdout.strip() == "", "desktop-file-validate: " + validate.stdout)
    with open(installed) as f:
        text = f.read()
    check('Exec="%s" %%u' % os.path.abspath(session.args.program) in text,
          "the Exec line does not name the built program:\n" + text)
    check("MimeType=x-scheme-handler/kelmar;" in text, "no scheme handler in the desktop file")
    # The desktop's own library resolves the link to the entry as well.
    gio = session.run(["gio", "mime", "x-scheme-handler/kelmar"])
    check("vorn.desktop" in gio.stdout, "gio sees no handler: " + gio.stdout + gio.stderr)
    # A program in a directory whose name needs quoting still starts.
    odd = session.path('odd "dir" $x')
    os.makedirs(odd)
    wrapper = os.path.join(odd, "vorn")
    marker = session.path("started-by-desktop")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s"\n' % marker)
    os.chmod(wrapper, 0o755)
    installed = install(session, wrapper)
    validate = session.run(["desktop-file-validate", installed])
    check(validate.returncode == 0 and validate.stdout.strip() == "", "desktop-file-validate: " + validate.stdout)
    link = LAUNCH_PREFIX + "?authId=registration"
    session.run(["gio", "open", link])
    wait_until(lambda: os.path.exists(marker) and os.path.getsize(marker) > 0, 30, "the desktop to start the program")
    with open(marker) as f:
        check(f.read().strip() == link, "the program got other arguments")


def case_instance(session):
    primary = session.start_primary()
    refused = session.run([session.args.program, "https://bank.example/login"])
    check(refused.returncode == 2, "a text that is no launch URL gave %d" % refused.returncode)
    check("not a launch URL" in refused.stderr, "no message for a text that is no launch URL: " + refused.stderr)
    handed = session.run([session.args.program, LAUNCH_PREFIX + "?authId=second"])
    check(handed.returncode == 0, "the second start gave %d: %s" % (handed.returncode, handed.stderr))
    check(primary.poll() is None, "the primary ended")
    # Still one primary: a third start is handed over as well, and ends.
    again = session.run([session.args.program])
    check(again.returncode == 0, "a start without a launch text gave %d" % again.returncode)
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "the primary did not end well:\n" + session.log_text())


def case_terminate(session):
    primary = session.start_primary()
    primary.send_signal(signal.SIGTERM)
    try:
        code = primary.wait(60)
    except subprocess.TimeoutExpired:
        raise Failure("SIGTERM did not end the program:\n" + session.log_text())
    check(code == 0, "SIGTERM ended the program with %d:\n%s" % (code, session.log_text()))
    check("ended: yes" in session.results(), "the program did not go through its end")


class RefServer:
    def __init__(self, session):
        self.ca = session.path("ca.pem")
        self.ports = session.path("ports")
        with open(self.ports, "w") as out, open(session.path("server.log"), "w") as err:
            self.process = subprocess.Popen([session.args.refserver, "--port", "0", "--ca-out", self.ca],
                                            stdout=out, stderr=err)
        session.processes.append(self.process)
        wait_until(lambda: "https " in open(self.ports).read() or self.process.poll() is not None, 30,
                   "the reference server")
        check(self.process.poll() is None, "the reference server did not start")
        ports = dict(line.split() for line in open(self.ports) if line.strip())
        self.http = int(ports["http"])
        self.https = int(ports["https"])

    def stop(self):
        self.process.kill()
        self.process.wait(10)

    def control(self, method, path):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.http, path), method=method,
                                         data=b"" if method == "POST" else None)
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.load(reply)


def case_launch(session):
    # The desktop starts a second program for the link; its exit code is noted.
    codes = session.path("second-exit-codes")
    wrapper = session.path("vorn-from-desktop")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\n"%s" "$@"\necho $? >> "%s"\n' % (os.path.abspath(session.args.program), codes))
    os.chmod(wrapper, 0o755)
    install(session, wrapper)

    server = RefServer(session)
    issued = server.control("POST", "/control/launch?op=init&scheme=https")
    launch = issued["launch"]
    check(launch.startswith(LAUNCH_PREFIX), "the server gave no launch URL: " + launch)

    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "answer-screens.js")
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", script])
    opened = session.run(["gio", "open", launch])
    check(opened.returncode == 0, "gio open failed: " + opened.stderr)
    wait_until(lambda: os.path.exists(codes) and open(codes).read().strip() != "", 30, "the second program")
    check(open(codes).read().split() == ["0"], "the second program ended with " + open(codes).read())

    wait_until(lambda: "status: " in session.results() or primary.poll() is not None, 90, "the run's end")
    check(primary.poll() is None, "the primary ended during the run:\n" + session.log_text())
    results = dict(line.split(": ", 1) for line in session.results().splitlines() if ": " in line)
    check(results.get("status") == "OK", "the run's status: %s\n%s" % (results, session.log_text()))
    check(results.get("final action", "none") != "none", "no final action: %s" % results)

    # The peer keeps the auth key of the init it completed; the program holds the same.
    expected = server.control("GET", "/control/authkey")["authKey"]
    check(expected, "the server holds no completed init")
    digest = hashlib.sha256(base64.b64decode(expected)).hexdigest()
    check(results.get("auth key sha256") == digest, "the program holds another auth key")
    binding = server.control("GET", "/control/outcome?bindingId=" + urllib.parse.quote(issued["bindingId"]))
    log = session.log_text()
    check("authKey=" not in log.replace("authKey=***", ""), "a log line holds an auth key")
    for secret in (expected, binding.get("authKey"), binding.get("bindingKey")):
        if not secret:
            continue
        for form in {secret, urllib.parse.quote(secret, safe=""), base64.b64decode(secret).hex()}:
            check(form not in log, "a log line holds a key")

    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM after the run:\n" + session.log_text())
    for name in ("Sessions.dat", "History.dat"):
        path = os.path.join(session.store, name)
        check(os.path.exists(path) and os.path.getsize(path) > 0, name + " was not written")


def case_alone(session):
    # No session bus: the program runs alone, says so once, and still ends well.
    session.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + session.path("no-bus")
    primary = session.start_primary()
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM without a bus:\n" + session.log_text())
    check(session.log_text().count("no session bus") == 1, "the missing bus was not told once:\n" + session.log_text())


# What the control view shows, as the program writes it after each load and
# each change of the activity indicator: the page's text, whether each of
# the bar's five buttons leads anywhere, the content view's address and
# whether the window's activity indicator is up.
def shown(session):
    try:
        with open(session.path("page.txt")) as f:
            lines = dict(line.rstrip("\n").split(": ", 1) for line in f if ": " in line)
    except FileNotFoundError:
        return None
    page = json.loads(lines.get("page", "null"))
    if isinstance(page, str):
        page = json.loads(page)
    if not isinstance(page, dict):
        return None
    page["content"] = lines.get("content", "")
    page["progress"] = lines.get("progress", "")
    return page


def start_on_a_page(session, server):
    """The program with a page of the server in its content view, opened
    from the first screen as the address bar opens a typed address; screens
    that ask are answered yes."""
    page = "https://127.0.0.1:%d/control/page" % server.https
    here = os.path.dirname(os.path.abspath(__file__))
    script = session.path("screens.js")
    with open(script, "w") as out, open(os.path.join(here, "answer-screens.js")) as answers:
        out.write(answers.read())
        out.write("\n(function () {\n"
                  "  var home = document.getElementById('main-normal') || document.querySelector('.home-intro__main');\n"
                  "  if (home && !document.getElementById('bookmark')) {\n"
                  "    var link = document.createElement('a');\n"
                  "    link.href = 'http://vorndirective?openurl=' + encodeURIComponent(%s);\n"
                  "    document.body.appendChild(link);\n"
                  "    link.click();\n"
                  "  }\n"
                  "})();\n" % json.dumps(page))
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", script,
                                     "--test-page", session.path("page.txt")])
    wait_until(lambda: (shown(session) or {}).get("content") == page, 30, "the page in the content view")
    return primary


def hand_over(session, launch):
    handed = session.run([session.args.program, launch])
    check(handed.returncode == 0, "the launch was not handed over: " + handed.stderr)


def check_failed_end(session, primary, text, content):
    """Within 5 s the run's screens are gone: the failure's text shows, the
    bar's back, reload, tabs and menu lead somewhere, and the content view
    still holds the page the run started on."""
    def ended():
        page = shown(session)
        return (page is not None and text in page["text"] and "Authenticating" not in page["text"]
                and page["bar"][:1] == [True] and page["bar"][2:] == [True, True, True]
                and page["progress"] == "hidden")
    try:
        wait_until(ended, 5, "the failed run's end on the screen")
    except Failure:
        raise Failure("the screen after the run: %s\n%s" % (shown(session), session.log_text()))
    check(shown(session)["content"] == content, "the content page was lost: %s" % shown(session))
    check(primary.poll() is None, "the program ended")
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM after the failed run:\n" + session.log_text())


def case_refused_open(session):
    # The client holds no identity for the server: the open is refused.
    server = RefServer(session)
    primary = start_on_a_page(session, server)
    content = shown(session)["content"]
    hand_over(session, server.control("POST", "/control/launch?op=open&scheme=https")["launch"])
    check_failed_end(session, primary, "The service provider is unknown.", content)


def case_duplicate_init(session):
    # A second init for the provider the client holds already: it answers "DI".
    server = RefServer(session)
    primary = start_on_a_page(session, server)
    hand_over(session, server.control("POST", "/control/launch?op=init&scheme=https")["launch"])
    wait_until(lambda: "status: OK" in session.results(), 60, "the first init")
    wait_until(lambda: "Authenticating" not in ((shown(session) or {}).get("text") or "Authenticating"), 30,
               "the first init's end on the screen")
    content = shown(session)["content"]
    hand_over(session, server.control("POST", "/control/launch?op=init&scheme=https")["launch"])
    check_failed_end(session, primary, "An error occurred.", content)


def case_server_down(session):
    server = RefServer(session)
    primary = start_on_a_page(session, server)
    content = shown(session)["content"]
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    server.stop()
    hand_over(session, launch)
    check_failed_end(session, primary, "The connection to the server failed.", content)


def windows_of(session, process):
    found = session.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)])
    return [int(word) for word in found.stdout.split()]


def transient_for(session, window):
    """The window a window is a child of, as the X server holds it; none for a free one."""
    shown = session.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"]).stdout
    return int(shown.split("#")[1], 16) if "#" in shown else None


def close_window(window):
    """Asks the window to close as a window manager's close button does."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("rest", ctypes.c_long * 12)]
    display = x.XOpenDisplay(None)
    check(display, "no display")
    message = ClientMessage()
    message.type = 33  # ClientMessage
    message.window = window
    message.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    message.format = 32
    message.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(message))
    x.XFlush(display)
    x.XCloseDisplay(display)


def end_during_held_request(session, end):
    """A run whose server holds its answer; the user ends the program."""
    server = RefServer(session)
    primary = session.start_primary(["--ca-file", server.ca])
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    server.control("POST", "/control/fault?kind=slow&target=request")
    hand_over(session, launch)
    wait_until(lambda: any(seen["operation"] == "KELMARrequest" for seen in server.control("GET", "/control/requests")),
               30,
               "the held request")
    end(primary)
    try:
        code = primary.wait(2)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within 2 s of its end:\n" + session.log_text())
    check(code == 0, "the program ended with %d:\n%s" % (code, session.log_text()))
    check("ended: yes" in session.results(), "the program did not go through its end")
    # The store loads again.
    os.remove(session.result)
    again = session.start_primary(["--ca-file", server.ca])
    check("could not be read" not in session.log_text(), "the store does not load:\n" + session.log_text())
    again.send_signal(signal.SIGTERM)
    check(again.wait(60) == 0, "the second start did not end well:\n" + session.log_text())


def case_close_during_run(session):
    def close(primary):
        windows = windows_of(session, primary)
        check(len(windows) == 1, "windows of the program: %s" % windows)
        close_window(windows[0])
    end_during_held_request(session, close)


def case_term_during_run(session):
    end_during_held_request(session, lambda primary: primary.send_signal(signal.SIGTERM))


def case_unreadable_store(session):
    # Both identity files are there, and neither can be read.
    os.makedirs(session.store)
    for name in ("KELMAR-VORN.dat", "KELMAR-VORN.sec"):
        with open(os.path.join(session.store, name), "wb") as out:
            out.write(b"\x07" * 300)
    errors = session.path("stderr.txt")
    process = subprocess.Popen([session.args.program, "--store", session.store, "--test-result", session.result],
                               env=session.env, stdout=subprocess.DEVNULL, stderr=open(errors, "w"))
    session.processes.append(process)

    def dialog_over_the_window():
        windows = windows_of(session, process)
        return any(transient_for(session, w) in windows for w in windows)
    wait_until(lambda: dialog_over_the_window() or process.poll() is not None, 60, "the error dialog")
    check(process.poll() is None, "the program ended without telling the user")
    windows = windows_of(session, process)
    children = [w for w in windows if transient_for(session, w) is not None]
    check(len(children) == 1 and transient_for(session, children[0]) in windows,
          "the dialog is no child of the main window: %s" % windows)
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("SIGTERM did not end the program over its error dialog")
    check(code != 0, "a start-up that failed ended with 0")
    with open(errors) as f:
        text = f.read()
    check("vorn: start-up failed: " in text, "no message on standard error:\n" + text[-2000:])


def case_progress_during_run(session):
    """The window's activity indicator is up while the server holds the
    run's request, and down once the run has ended."""
    server = RefServer(session)
    primary = start_on_a_page(session, server)
    wait_until(lambda: shown(session)["progress"] == "hidden", 30, "the page's load to end")
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    server.control("POST", "/control/fault?kind=slow&target=request")
    hand_over(session, launch)
    wait_until(lambda: any(seen["operation"] == "KELMARrequest" for seen in server.control("GET", "/control/requests")),
               30, "the held request")
    wait_until(lambda: shown(session)["progress"] == "shown", 30, "the indicator while the server holds the request")
    check(shown(session)["progress"] == "shown", "the indicator went down while the request was held")
    server.control("POST", "/control/release")
    wait_until(lambda: "status: " in session.results(), 60, "the run's end")
    wait_until(lambda: shown(session)["progress"] == "hidden", 30, "the indicator to go down after the run")
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM after the run:\n" + session.log_text())


CASES = {
    "progress-during-run": case_progress_during_run,
    "close-during-run": case_close_during_run,
    "term-during-run": case_term_during_run,
    "unreadable-store": case_unreadable_store,
    "refused-open": case_refused_open,
    "duplicate-init": case_duplicate_init,
    "server-down": case_server_down,
    "registration": case_registration,
    "instance": case_instance,
    "terminate": case_terminate,
    "launch": case_launch,
    "alone": case_alone,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True)
    parser.add_argument("--refserver", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    session = Session(args)
    try:
        CASES[args.case](session)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        session.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
