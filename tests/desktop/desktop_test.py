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
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

LAUNCH_PREFIX = "kelmar://callback"
# The test hook's script that answers the run's screens.
ANSWERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "answer-screens.js")
# Bounds of waits that the program ended too late or never before its fixes
# (a failed run stayed on its screen forever; a close during a run took about
# 14 s). On an idle machine they take under 5 s and 2 s; the
# bounds leave room for a loaded machine without hiding those faults.
RUN_END_BOUND = 20
ENDING_BOUND = 8


class Failure(Exception):
    pass


# The capabilities that let a process read another one's memory whatever that
# one says (CAP_SYS_PTRACE, CAP_SYS_ADMIN, CAP_PERFMON). The processes of the
# hardening case go without them, as an ordinary user's programs do, also
# when the tests run as root.
TRACING = (19, 21, 38)
PR_CAPBSET_DROP = 24


class CapHeader(ctypes.Structure):
    _fields_ = [("version", ctypes.c_uint32), ("pid", ctypes.c_int)]


class CapData(ctypes.Structure):
    _fields_ = [("effective", ctypes.c_uint32), ("permitted", ctypes.c_uint32), ("inheritable", ctypes.c_uint32)]


def drop_tracing(own_sets):
    """Takes the capabilities from the effective set, or from all sets."""
    libc = ctypes.CDLL(None, use_errno=True)
    header = CapHeader(0x20080522, 0)
    data = (CapData * 2)()
    if libc.capget(ctypes.byref(header), data) != 0:
        return False
    for capability in TRACING:
        mask = ~(1 << (capability % 32)) & 0xFFFFFFFF
        entry = data[capability // 32]
        entry.effective &= mask
        if own_sets:
            entry.permitted &= mask
            entry.inheritable &= mask
    return libc.capset(ctypes.byref(header), data) == 0


def without_tracing():
    """Before a program under test starts: it and what it starts go without them."""
    libc = ctypes.CDLL(None)
    for capability in TRACING:
        # Refused without the right to change the bounding set, which such a process has none of anyway.
        libc.prctl(PR_CAPBSET_DROP, capability, 0, 0, 0)
    drop_tracing(True)


def readable_by_peer(pid):
    """Whether another program of the user may read the process's environment, as it could its memory."""
    reader = os.fork()
    if reader == 0:
        code = 2
        try:
            if drop_tracing(False):
                os.close(os.open("/proc/%d/environ" % pid, os.O_RDONLY))
                code = 0
        except OSError:
            code = 1
        os._exit(code)
    _, status = os.waitpid(reader, 0)
    return os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0


def core_limits(pid):
    with open("/proc/%d/limits" % pid) as f:
        for line in f:
            if line.startswith("Max core file size"):
                return line[len("Max core file size"):].split()[:2]
    return None


def check(condition, message):
    if not condition:
        raise Failure(message)


def settled(read, find, what, seconds=20):
    """Where `find` places a control on the page `read` gives, once the page
    has stopped moving: laid out for good (its styles and fonts are in), and
    the same place in two probes of the page half a second apart or more. A
    page file not written anew between two looks tells nothing of a move."""
    def look():
        page = read() or {}
        spot = find(page) if page.get("ready") else None
        return (page.get("probe"), spot) if spot is not None else None

    before = look()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        time.sleep(0.5)
        now = look()
        if now is None or before is None:
            before = now
        elif now[0] != before[0]:
            if (now[1]["x"], now[1]["y"]) == (before[1]["x"], before[1]["y"]):
                return now[1]
            before = now
        # The same probe as before: the next look waits for a newer one.
    raise Failure("%s keeps moving or the page is never laid out" % what)


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


def text_of(path):
    """A file's text, empty while the program has not written it."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class ProgramFiles:
    """What a started program writes: its result file (`self.result`) and its log (`self.log`)."""

    def results(self):
        return text_of(self.result)

    def statuses(self):
        """The result file's status lines, one a run."""
        return [line for line in self.results().splitlines() if line.startswith("status: ")]

    def log_text(self):
        return text_of(self.log)

    def start_program(self, session, command, name, preexec_fn=None):
        """Starts the program in the session, its output in the log; returns once it says it has started."""
        process = subprocess.Popen(command, env=session.env, stdout=open(self.log, "w"),
                                   stderr=subprocess.STDOUT, preexec_fn=preexec_fn)
        session.processes.append(process)
        wait_until(lambda: "started: yes" in self.results() or process.poll() is not None, 60,
                   name + " to start")
        check(process.poll() is None, "%s ended at start-up:\n%s" % (name, self.log_text()))
        return process


class Session(ProgramFiles):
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
        self.closers = []

    def path(self, name):
        return os.path.join(self.root, name)

    def run(self, command, timeout=60):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout)

    def start_primary(self, extra=(), preexec_fn=None):
        command = [self.args.program, "--store", self.store, "--test-result", self.result, *extra]
        return self.start_program(self, command, "the program", preexec_fn)

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait(10)
        for close in self.closers:
            close()
        shutil.rmtree(self.root, ignore_errors=True)


def install(session, program, ca_file=None):
    command = [os.path.join(session.args.source, "scripts", "install-desktop")]
    if ca_file:
        command += ["--ca-file", ca_file]
    done = session.run(command + [program])
    check(done.returncode == 0, "install-desktop failed:\n" + done.stdout + done.stderr)
    return os.path.join(session.env["XDG_DATA_HOME"], "applications", "vorn.desktop")


def exec_argument(path):
    # As the desktop file writes one: plain paths bare, others quoted.
    if re.fullmatch(r"[A-Za-z0-9/._+,:@=-]+", path):
        return path
    escaped = re.sub(r'([\\"`$])', r"\\\1", path).replace("\\", "\\\\").replace("%", "%%")
    return '"%s"' % escaped


def exec_line(program, ca_file=None):
    line = "Exec=" + exec_argument(program)
    if ca_file:
        line += " --ca-file " + exec_argument(ca_file)
    return line + " %u\n"


def case_registration(session):
    installed = install(session, session.args.program)
    query = session.run(["xdg-mime", "query", "default", "x-scheme-handler/kelmar"])
    check(query.stdout.strip() == "vorn.desktop", "xdg-mime names " + repr(query.stdout.strip()))
    validate = session.run(["desktop-file-validate", installed])
    check(validate.returncode == 0 and validate.stdout.strip() == "", "desktop-file-validate: " + validate.stdout)
    with open(installed) as f:
        text = f.read()
    check(exec_line(os.path.abspath(session.args.program)) in text,
          "the Exec line does not name the built program:\n" + text)
    check("Icon=vorn\n" in text, "no icon in the desktop file")
    icon = os.path.join(session.env["XDG_DATA_HOME"], "icons", "hicolor", "scalable", "apps", "vorn.svg")
    check(os.path.exists(icon), "the icon was not installed")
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
    # A launch text both front ends take (its server is not there: the run
    # the primary starts ends on its connection failure).
    handed = session.run([session.args.program, LAUNCH_PREFIX + "?authId=QUJD&r3Url=https%3A%2F%2F127.0.0.1%3A1%2Fx"])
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


class ReturnPage:
    """The page a completed run sends the user back to, over plain HTTP on loopback, as a bank's might be."""

    def __init__(self):
        self.requests = []
        page = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                page.requests.append(self.path)
                body = b"<html><head><title>Welcome</title></head><body>welcome</body></html>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/welcome" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class RefServer:
    def __init__(self, session, return_url=None, extra=(), spid=None):
        # Another server of the user has a provider identifier of its own.
        suffix = "-" + spid if spid else ""
        self.ca = session.path("ca%s.pem" % suffix)
        self.ports = session.path("ports" + suffix)
        command = [session.args.refserver, "--port", "0", "--ca-out", self.ca, *extra]
        if return_url:
            command += ["--return-url", return_url]
        if spid:
            command += ["--spid", spid]
        with open(self.ports, "w") as out, open(session.path("server%s.log" % suffix), "w") as err:
            self.process = subprocess.Popen(command, stdout=out, stderr=err)
        session.processes.append(self.process)
        wait_until(lambda: "https " in open(self.ports).read() or self.process.poll() is not None, 30,
                   "the reference server")
        check(self.process.poll() is None, "the reference server did not start")
        if "--second-server" in extra:
            wait_until(lambda: "second-https " in open(self.ports).read(), 30, "the second reference server")
        ports = dict(line.split() for line in open(self.ports) if line.strip())
        self.http = int(ports["http"])
        self.https = int(ports["https"])
        # The second server beside it, when one was asked for.
        self.second_http = int(ports["second-http"]) if "second-http" in ports else None
        self.second_https = int(ports["second-https"]) if "second-https" in ports else None

    def stop(self):
        self.process.kill()
        self.process.wait(10)

    def control(self, method, path, second=False):
        port = self.second_http if second else self.http
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), method=method,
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

    welcome = ReturnPage()
    session.closers.append(welcome.close)
    server = RefServer(session, welcome.url)
    issued = server.control("POST", "/control/launch?op=init&scheme=https")
    launch = issued["launch"]
    check(launch.startswith(LAUNCH_PREFIX), "the server gave no launch URL: " + launch)

    primary = session.start_primary(["--ca-file", server.ca, "--test-script", ANSWERS])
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

    # The return address with the key loads in a content view.
    wait_until(lambda: any("authKey=" in path for path in welcome.requests), 30, "the return page")
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM after the run:\n" + session.log_text())
    # No file the program or its web engine keeps holds a key (the engine writes its cache a little
    # later; the engine's own tests wait for that).
    forms = set()
    for secret in (expected, binding.get("authKey"), binding.get("bindingKey")):
        if secret:
            forms |= {secret, urllib.parse.quote(secret, safe=""), base64.b64decode(secret).hex()}
    holding = files_holding(session.root, forms)
    check(holding == [], "files hold a key: %s" % holding)
    for name in ("Sessions.dat", "History.dat"):
        path = os.path.join(session.store, name)
        check(os.path.exists(path) and os.path.getsize(path) > 0, name + " was not written")


def open_links(session, desktop):
    # xdg-open as a user's desktop runs it: without a known desktop it reads
    # the Exec line itself; with GNOME it hands the link to gio.
    for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
                 "MATE_DESKTOP_SESSION_ID", "BROWSER"):
        session.env.pop(name, None)
    if desktop:
        session.env["XDG_CURRENT_DESKTOP"] = desktop
    server = RefServer(session)
    # The program the link starts, with the test's own store and result file;
    # the rest of its command line (the CA, the link) is the desktop file's.
    pid_file = session.path("cold-pid")
    wrapper = session.path("vorn-linked")
    with open(wrapper, "w") as f:
        f.write('#!/bin/sh\necho $$ > "%s"\nexec "%s" --store "%s" --test-result "%s" --test-script "%s" "$@"\n'
                % (pid_file, os.path.abspath(session.args.program), session.store, session.result, ANSWERS))
    os.chmod(wrapper, 0o755)
    installed = install(session, wrapper, ca_file=server.ca)
    with open(installed) as f:
        text = f.read()
    check(exec_line(wrapper, server.ca) in text, "the Exec line does not carry the CA:\n" + text)

    # Cold: the link starts the program, which trusts the CA it was installed with.
    issued = server.control("POST", "/control/launch?op=init&scheme=https")
    opener = subprocess.Popen(["xdg-open", issued["launch"]], env=session.env, stdout=subprocess.DEVNULL,
                              stderr=open(session.path("xdg-open.log"), "w"))
    session.processes.append(opener)
    wait_until(lambda: session.statuses() or (opener.poll() not in (None, 0)), 90, "the run of the linked program")
    check(session.statuses() == ["status: OK"], "the cold start's run: %s\n%s\n%s" % (
        session.results(), open(session.path("xdg-open.log")).read(), session.log_text()))
    expected = server.control("GET", "/control/authkey")["authKey"]
    digest = hashlib.sha256(base64.b64decode(expected)).hexdigest()
    check("auth key sha256: " + digest in session.results(), "the linked program holds another auth key")
    check(os.path.exists(pid_file), "the program was not started through the desktop file")
    cold_pid = int(open(pid_file).read().strip())

    # Running: a second link reaches the program already there, and that one runs it.
    os.remove(pid_file)
    second = server.control("POST", "/control/launch?op=init&scheme=https")
    handed = session.run(["xdg-open", second["launch"]], timeout=60)
    check(handed.returncode == 0, "xdg-open of a second link gave %d: %s" % (handed.returncode, handed.stderr))
    wait_until(lambda: len(session.statuses()) == 2, 90, "the running program to take the second link")
    os.kill(cold_pid, signal.SIGTERM)
    if desktop is None:
        check(opener.wait(60) == 0, "the linked program did not end well:\n" + session.log_text())
    else:
        wait_until(lambda: not os.path.exists("/proc/%d" % cold_pid) or
                   open("/proc/%d/stat" % cold_pid).read().split()[2] == "Z", 60, "the linked program to end")


def case_links_generic(session):
    open_links(session, None)


def case_links_gnome(session):
    open_links(session, "GNOME")

def case_hardened(session):
    # Another program of the user reads nothing of the running program, and it writes no core file.
    session.env.pop("VORN_ALLOW_CORE_DUMPS", None)
    if os.geteuid() == 0:
        # Root without CAP_SYS_ADMIN cannot build the web engine's sandbox; an ordinary user can.
        session.env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"
    primary = session.start_primary(preexec_fn=without_tracing)
    check(core_limits(primary.pid) == ["0", "0"], "core limits %s" % core_limits(primary.pid))
    check(not readable_by_peer(primary.pid), "another program reads the running program's memory")
    # The same reader does read a program that keeps the usual settings.
    plain = subprocess.Popen([sys.executable, "-c", "import sys; sys.stdin.read()"], stdin=subprocess.PIPE,
                             preexec_fn=without_tracing)
    session.processes.append(plain)
    check(readable_by_peer(plain.pid), "the reader reads no program at all")
    plain.stdin.close()
    plain.wait(10)
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM after the check:\n" + session.log_text())


def files_holding(root, texts):
    """The files under root that hold one of the texts."""
    found = []
    for directory, _, names in os.walk(root):
        for name in names:
            path = os.path.join(directory, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                content = f.read()
            if any(text.encode() in content for text in texts):
                found.append(os.path.relpath(path, root))
    return sorted(found)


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
def run_shown(text):
    """A run's working page is in the window: the tab named by it ("Working…"),
    or a tab on a server's sign-in page."""
    return "Working\u2026" in text or "Authenticating" in text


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
    page["probe"] = lines.get("probe")
    page["progress"] = lines.get("progress", "")
    page["window"] = lines.get("window", "")
    page["typed"] = json.loads(lines.get("typed", "null"))
    return page


def answer_script(session, *steps):
    """The answers with further steps after each load; the script's path."""
    script = session.path("screens.js")
    with open(script, "w") as out, open(ANSWERS) as answers:
        out.write("\n".join((answers.read(),) + steps))
    return script


def start_on_a_page(session, server):
    """The program with a page of the server in its content view, opened
    from the first screen as the address bar opens a typed address; screens
    that ask are answered yes."""
    page = "https://127.0.0.1:%d/control/page" % server.https
    open_page = ("(function () {\n"
                 "  var home = document.getElementById('main-normal') || document.querySelector('.home-intro__main');\n"
                 "  if (home && !document.getElementById('bookmark')) {\n"
                 "    var link = document.createElement('a');\n"
                 "    link.href = 'http://vorndirective?openurl=' + encodeURIComponent(%s);\n"
                 "    document.body.appendChild(link);\n"
                 "    link.click();\n"
                 "  }\n"
                 "})();\n")
    script = answer_script(session, open_page % json.dumps(page))
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", script,
                                     "--test-page", session.path("page.txt")])
    wait_until(lambda: (shown(session) or {}).get("content") == page, 30, "the page in the content view")
    return primary


def hand_over(session, launch):
    handed = session.run([session.args.program, launch])
    check(handed.returncode == 0, "the launch was not handed over: " + handed.stderr)


def check_failed_end(session, primary, text, content):
    """The run's screens are gone: the failure's text shows, the bar's back,
    reload, tabs and menu lead somewhere, and the content view still holds the
    page the run started on. The fault was a run that never ended on the
    screen; on an idle machine the end shows within about 5 s of the launch,
    and the bound leaves room for a loaded one."""
    def ended():
        page = shown(session)
        return (page is not None and text in page["text"] and not run_shown(page["text"])
                and page["bar"][:1] == [True] and page["bar"][2:] == [True, True, True]
                and page["progress"] == "hidden")
    try:
        wait_until(ended, RUN_END_BOUND, "the failed run's end on the screen")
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
    wait_until(lambda: not run_shown((shown(session) or {}).get("text") or "Authenticating"), 30,
               "the first init's end on the screen")
    # The first init returns the user to the server's own page: the page the second run must keep.
    wait_until(lambda: "/signed-in" in ((shown(session) or {}).get("content") or ""), 30, "the first init's page")
    content = shown(session)["content"]
    hand_over(session, server.control("POST", "/control/launch?op=init&scheme=https")["launch"])
    check_failed_end(session, primary, "This identity already exists.", content)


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


def viewable_windows(session, process, seconds, what, or_ended=False):
    """The program's viewable windows, as the search that found them returned
    them: for a moment while a page is drawn anew none may be viewable, and a
    second search could fall in such a moment. With `or_ended`, the wait also
    ends when the process does (and returns what it found then)."""
    windows = []

    def found():
        windows[:] = windows_of(session, process)
        return windows or (or_ended and process.poll() is not None)
    wait_until(found, seconds, what)
    return windows


def transient_for(session, window):
    """The window a window is a child of, as the X server holds it; none for a free one."""
    shown = session.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"]).stdout
    return int(shown.split("#")[1], 16) if "#" in shown else None


def open_display():
    """Xlib and a connection to the display; the caller closes it with XCloseDisplay."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    check(display, "no display")
    return x, display


def send_client_message(window, kind, values, to_root=False):
    """Sends a client message of the kind (an atom's name) with up to five
    values (atom names as bytes or numbers) about the window: to the window
    itself, or to the root window, where a window manager reads it."""
    x, display = open_display()
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("rest", ctypes.c_long * 12)]
    message = ClientMessage()
    message.type = 33  # ClientMessage
    message.window = window
    message.message_type = x.XInternAtom(display, kind, 0)
    message.format = 32
    for index, value in enumerate(values):
        message.data[index] = x.XInternAtom(display, value, 0) if isinstance(value, bytes) else value
    if to_root:
        # SubstructureRedirectMask | SubstructureNotifyMask
        x.XSendEvent(display, x.XDefaultRootWindow(display), 0, (1 << 20) | (1 << 19), ctypes.byref(message))
    else:
        x.XSendEvent(display, window, 0, 0, ctypes.byref(message))
    x.XFlush(display)
    x.XCloseDisplay(display)


def close_window(window):
    """Asks the window to close as a window manager's close button does."""
    send_client_message(window, b"WM_PROTOCOLS", [b"WM_DELETE_WINDOW"])


def hold_request(session, server):
    """Hands over an init whose request the server holds, once the server has it."""
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    server.control("POST", "/control/fault?kind=slow&target=request")
    hand_over(session, launch)
    wait_until(lambda: any(seen["operation"] == "KELMARrequest" for seen in server.control("GET", "/control/requests")),
               30, "the held request")


def end_during_held_request(session, end):
    """A run whose server holds its answer; the user ends the program."""
    server = RefServer(session)
    primary = session.start_primary(["--ca-file", server.ca])
    hold_request(session, server)
    end(primary)
    try:
        code = primary.wait(ENDING_BOUND)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within %d s of its end:\n%s" % (ENDING_BOUND, session.log_text()))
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
    # Both identity files are there, and neither can be read. The store's
    # warning shows in the window first (answered OK, as a user answers it),
    # then the error dialog over the window; no developer's dialog comes
    # before them, in this build either.
    os.makedirs(session.store)
    for name in ("KELMAR-VORN.dat", "KELMAR-VORN.sec"):
        with open(os.path.join(session.store, name), "wb") as out:
            out.write(b"\x07" * 300)
    errors = session.path("stderr.txt")
    process = subprocess.Popen([session.args.program, "--store", session.store, "--test-result", session.result,
                                "--test-script", ANSWERS],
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
    hold_request(session, server)
    wait_until(lambda: shown(session)["progress"] == "shown", 30, "the indicator while the server holds the request")
    check(shown(session)["progress"] == "shown", "the indicator went down while the request was held")
    server.control("POST", "/control/release")
    wait_until(lambda: "status: " in session.results(), 60, "the run's end")
    wait_until(lambda: shown(session)["progress"] == "hidden", 30, "the indicator to go down after the run")
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM after the run:\n" + session.log_text())


def screenshot(path):
    """Saves the whole virtual screen as a PNG, read from the X server (no
    image tools needed); answers its rows."""
    import struct
    import zlib
    x, display = open_display()
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.c_void_p
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]
    screen = x.XDefaultScreen(display)
    width, height = x.XDisplayWidth(display, screen), x.XDisplayHeight(display, screen)
    image = ctypes.cast(x.XGetImage(display, x.XDefaultRootWindow(display), 0, 0, width, height, 0xFFFFFFFF, 2),
                        ctypes.POINTER(XImage))
    check(image and image.contents.bits_per_pixel == 32, "the screen cannot be read")
    stride = image.contents.bytes_per_line
    pixels = ctypes.string_at(image.contents.data, stride * height)
    rows = []
    for y in range(height):
        row = pixels[y * stride:y * stride + width * 4]
        # Little-endian BGRX to RGB.
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
        rows.append(b"\0" + bytes(rgb))
    x.XCloseDisplay(display)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))
    return rows


# The colour that fills the mark of the service the reference server pushes.
PORTAL_BLUE = bytes((0x3B, 0x6F, 0xE0))

# After each load of the control view, as a new user goes on from the end of a
# run: the page the run returned to is left with the back button.
BACK_FROM_RUN = """
(function () {
  var address = document.getElementById('vorn-search');
  if (address && (address.value || '').indexOf('/signed-in') >= 0) {
    var back = document.querySelector('.app-button.clickable');
    if (back) { back.click(); }
  }
})();
"""
# And the main page's first workspace app is opened.
OPEN_APP = """
(function () {
  var app = document.querySelector('#main-normal .workspace-app-item');
  if (app) { app.click(); }
})();
"""


def case_first_run(session):
    """A new user from a fresh store: the welcome screen, an init handed
    over, the main page with the service the server pushed; the next start
    opens on that page, the service's page loads in the content view, and an
    open follows. Each run ends with the server's auth key."""
    tell = session.args.tell
    server = RefServer(session)

    def start(*steps):
        script = answer_script(session, *steps)
        # What the previous start wrote is not this one's.
        for name in (session.result, session.path("page.txt")):
            if os.path.exists(name):
                os.remove(name)
        return session.start_primary(["--ca-file", server.ca, "--test-script", script,
                                       "--test-page", session.path("page.txt")])

    def text():
        return (shown(session) or {}).get("text") or ""

    def run(primary, op):
        count = len(session.statuses()) + 1
        hand_over(session, server.control("POST", "/control/launch?op=%s&scheme=https" % op)["launch"])
        wait_until(lambda: len(session.statuses()) >= count or primary.poll() is not None, 60, "the %s run" % op)
        check(session.statuses()[-1:] == ["status: OK"],
              "the %s run: %s\n%s" % (op, session.results(), session.log_text()))
        expected = server.control("GET", "/control/authkey")["authKey"]
        check(expected, "the server holds no auth key after the %s" % op)
        digests = [line.split(": ", 1)[1] for line in session.results().splitlines()
                   if line.startswith("auth key sha256: ")]
        check(digests[-1:] == [hashlib.sha256(base64.b64decode(expected)).hexdigest()],
              "the program holds another auth key than the server after the %s" % op)
        tell("%s: the program's auth key is the server's" % op)
        return digests[-1]

    def main_page(after):
        try:
            wait_until(lambda: "Workspace Apps" in text() and "Reference portal" in text(), 30,
                       "the main page with the service")
        except Failure:
            raise Failure("the screen %s: %s\n%s" % (after, shown(session), session.log_text()))
        check("Waiting for admin approval" not in text(), "the main page still waits: %r" % text())

    def stop(primary):
        primary.send_signal(signal.SIGTERM)
        check(primary.wait(60) == 0, "SIGTERM:\n" + session.log_text())

    primary = start(BACK_FROM_RUN)
    wait_until(lambda: "Hello" in text() and "Continue" in text(), 30, "the welcome screen")
    tell("the window shows the welcome: Hello, Continue")
    init_key = run(primary, "init")
    # The pushed commands finish the set-up: the main page lists the service.
    main_page("after the init")
    steps = [line.split("Setup: ", 1)[1] for line in session.log_text().splitlines() if "Setup: " in line]
    check(steps[-1:] and steps[-1].endswith("> 2"), "the set-up step did not reach its end: %s" % steps)
    tell("the main page lists the workspace app: Reference portal")
    if session.args.shot:
        # The page's text is there before the web view has drawn it (until then
        # the window may still show an earlier screen, or the main page over
        # the content view): wait for the service's mark, a blue the server's
        # icon is filled with, and for the page's background down the window.
        def drawn():
            rows = screenshot(session.args.shot)
            background = {row[1 + 3 * 550:4 + 3 * 550] for row in (rows[200], rows[500], rows[700])}
            return len(background) == 1 and b"".join(rows).count(PORTAL_BLUE) > 400
        try:
            wait_until(drawn, 30, "the main page with the service's mark on the screen")
        except Failure:
            raise Failure("the main page was not drawn alone: %s\n%s" % (shown(session), session.log_text()[-6000:]))
        tell("screenshot of the main page: " + session.args.shot)
    stop(primary)

    # The next start keeps the set-up: the main page, whose app opens the service.
    portal = "https://127.0.0.1:%d%s" % (server.https, "/portal")
    primary = start(BACK_FROM_RUN, OPEN_APP)
    try:
        wait_until(lambda: (shown(session) or {}).get("content") == portal, 30, "the service's page in the content view")
    except Failure:
        raise Failure("the screen after the next start: %s\n%s" % (shown(session), session.log_text()))
    tell("the next start shows the main page; its app opens " + portal + " in the content view")
    open_key = run(primary, "open")
    check(open_key != init_key, "the open ended with the init's key")
    stop(primary)


def web_processes(pid):
    """The engine's web processes the program started (each under its sandbox)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
            except OSError:
                continue
            fields = stat[stat.rfind(")") + 2:].split()
            if fields[0] != "Z":
                children.setdefault(int(fields[1]), []).append((int(entry), stat[stat.find("(") + 1:stat.rfind(")")]))
    found, todo = [], [pid]
    while todo:
        for child, name in children.get(todo.pop(), []):
            todo.append(child)
            if name.startswith("WebKitWebProces"):
                found.append(child)
    return found


def case_web_processes(session):
    """After an init and two opens, each ending on the server's page with its
    key in the tab, the program holds two web processes: the screens' and the
    tab's. A tab's replaced view takes its process with it; the engine does
    not keep it for the next page of the site."""
    server = RefServer(session)
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", answer_script(session),
                                     "--test-page", session.path("page.txt")])
    wait_until(lambda: "Continue" in ((shown(session) or {}).get("text") or ""), 30, "the welcome screen")
    before = ""
    for count, op in enumerate(("init", "open", "open"), 1):
        hand_over(session, server.control("POST", "/control/launch?op=%s&scheme=https" % op)["launch"])
        wait_until(lambda: len(session.statuses()) >= count or primary.poll() is not None, 60, "the %s run" % op)
        check(session.statuses()[-1:] == ["status: OK"], "the %s run: %s" % (op, session.results()))

        def this_runs_page():
            content = (shown(session) or {}).get("content", "")
            return "/signed-in" in content and content != before
        # Each run's page carries its own key: once it shows, the tab's new view is there.
        wait_until(this_runs_page, 30, "the server's page of the %s in the tab" % op)
        before = shown(session)["content"]
        try:
            wait_until(lambda: len(web_processes(primary.pid)) == 2, 30, "two web processes")
        except Failure:
            raise Failure("after run %d (%s): web processes %s" % (count, op, web_processes(primary.pid)))
        session.args.tell("after the %s: two web processes" % op)
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM:\n" + session.log_text()[-4000:])


def stored_preferences(session):
    try:
        with open(os.path.join(session.store, "preferences")) as f:
            return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    except FileNotFoundError:
        return {}


def store_window_size(session, width, height):
    values = stored_preferences(session)
    values["windowWidth"] = str(width)
    values["windowHeight"] = str(height)
    with open(os.path.join(session.store, "preferences"), "w") as f:
        f.writelines("%s=%s\n" % item for item in values.items())


def case_window_size(session):
    """The window opens at the size it had when the program last ended, never
    below its minimum, and the control view spans it."""
    for stored, expected in ((None, (1100, 740)), ((900, 650), (900, 650)), ((100, 100), (480, 560)),
                             ((1280, 800), (1280, 800))):
        if stored:
            store_window_size(session, *stored)
        primary = session.start_primary(["--test-page", session.path("page.txt")])
        wanted = "%dx%d" % expected
        # The window has its size before the control page is in it: the page
        # is measured once its bar is drawn.
        wait_until(lambda: (shown(session) or {}).get("window") == wanted and (shown(session) or {}).get("bar"), 30,
                   "a window of %s (stored %s) with its page: %s" % (wanted, stored, shown(session)))
        check(shown(session).get("width") == expected[0],
              "the control view is not as wide as the window: %s" % shown(session))
        primary.send_signal(signal.SIGTERM)
        check(primary.wait(60) == 0, "the program did not end:\n" + session.log_text())
        kept = stored_preferences(session)
        check((kept.get("windowWidth"), kept.get("windowHeight")) == (str(expected[0]), str(expected[1])),
              "the end kept %s, not the window's %s" % (kept, wanted))
        os.remove(session.path("page.txt"))


TYPED = "portal search"


def case_typing(session):
    """Keys typed quickly into the address field all arrive, in order, in the
    field and at the client (text and caret), with the main screen's search
    panel shown (the text finds nothing there, which the panel says): from a
    content page, whose first key brings the main screen,
    and from the main screen, where Escape closes the panel again. The fault: every key showed the page anew, and
    the keys typed while it came were lost ("prta" for "portal")."""
    server = RefServer(session)
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", ANSWERS,
                                     "--test-page", session.path("page.txt")])
    # A completed init takes the client past its welcome screens, onto the server's page.
    hand_over(session, server.control("POST", "/control/launch?op=init&scheme=https")["launch"])
    wait_until(lambda: "status: OK" in session.results(), 60, "the init")
    wait_until(lambda: "/signed-in" in (((shown(session) or {}).get("search") or {}).get("value") or ""), 30,
               "the server's page in the address bar")
    # The page has its title and has loaded: the bar is drawn again for each,
    # and keys sent while it is would go to the page that leaves.
    wait_until(lambda: "Signed in" in ((shown(session) or {}).get("text") or "")
               and (shown(session) or {}).get("progress") == "hidden", 30, "the server's page loaded")
    window = str(viewable_windows(session, primary, 30, "the window")[0])

    def field():
        return (shown(session) or {}).get("search") or {}

    def type_into_field(start):
        # Once the field has the focus, a click would come after some of the
        # keys and move the caret.
        if not field().get("focused"):
            spot = field()
            session.run(["xdotool", "mousemove", "--window", window, str(int(spot["x"])), str(int(spot["y"])),
                         "click", "1"])
            wait_until(lambda: field().get("focused"), 30, "the address field's focus " + start)
        session.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"])
        session.run(["xdotool", "type", "--delay", "12", TYPED])

    def arrived():
        page = shown(session) or {}
        return ((page.get("search") or {}).get("value") == TYPED
                and page.get("typed") == {"text": TYPED, "position": len(TYPED)}
                and "Nothing found" in (page.get("text") or ""))

    for start in ("from a content page", "from the main screen"):
        type_into_field(start)
        try:
            wait_until(arrived, 30, "the typed text " + start)
        except Failure:
            page = shown(session) or {}
            raise Failure("typed %r %s; the field holds %r, the client %r" % (
                TYPED, start, (page.get("search") or {}).get("value"), page.get("typed")))
        # The main screen without a text, the field still in focus: the text
        # erased, or on the main screen Escape, which closes the panel.
        keys = ["Escape"] if start == "from the main screen" else ["ctrl+a", "BackSpace"]
        session.run(["xdotool", "key", "--clearmodifiers", *keys])
        wait_until(lambda: field().get("value") == "" and (shown(session) or {}).get("typed", {}).get("text") == ""
                   and "Nothing found" not in (shown(session) or {}).get("text", ""), 30, "the emptied field")
    primary.send_signal(signal.SIGTERM)
    check(primary.wait(60) == 0, "SIGTERM after typing:\n" + session.log_text())


CASES = {
    "first-run": case_first_run,
    "web-processes": case_web_processes,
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
    "links_generic": case_links_generic,
    "links_gnome": case_links_gnome,
    "hardened": case_hardened,
    "window-size": case_window_size,
    "typing": case_typing,
}


def main(cases=None, options=(), before_close=None):
    """Runs one case of `cases` (these by default); `options` are further
    (name, keywords) pairs for the parser; `before_close` sees the session
    before it goes."""
    cases = cases or CASES
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(cases))
    for name, keywords in options:
        parser.add_argument(name, **keywords)
    parser.add_argument("--program", required=True)
    parser.add_argument("--refserver", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--shot", help="where the first-run case saves a picture of the main page")
    parser.add_argument("--shots", help="a folder for screenshots of the steps")
    parser.add_argument("--tell", action="store_true", help="print each step reached")
    args = parser.parse_args()
    told = args.tell
    args.tell = (lambda line: print(line, flush=True)) if told else (lambda line: None)
    session = Session(args)
    try:
        cases[args.case](session)
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if before_close:
            before_close(session)
        session.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
