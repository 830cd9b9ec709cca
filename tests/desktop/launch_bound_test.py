#!/usr/bin/env python3
"""One login at a time over the session bus, and the launch text kept out
of the process list: the desktop program as a process, one case per run
(the shared helpers are desktop_test's)."""
import os
import socket
import struct
import subprocess
import sys
import signal
import time

import desktop_test as dt

# Launch texts handed over at once while the first one's run waits.
BURST = 300
NOTICE = "A login is already running"


def threads_of(pid):
    return len(os.listdir("/proc/%d/task" % pid))


def thread_names(pid):
    names = []
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, task)) as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return sorted(names)


def command_line_as_nobody(pid):
    """/proc/<pid>/cmdline as another local user reads it."""
    path = "/proc/%d/cmdline" % pid
    if os.geteuid() != 0:
        with open(path, "rb") as f:
            return f.read()

    def nobody():
        os.setgid(65534)
        os.setuid(65534)
    return subprocess.run(["cat", path], capture_output=True, preexec_fn=nobody, timeout=30).stdout


class SessionBus:
    """The session bus spoken directly, so that a burst of calls leaves in
    one go (a process per call would take seconds)."""

    def __init__(self):
        address = os.environ["DBUS_SESSION_BUS_ADDRESS"].split(";")[0]
        kind, _, rest = address.partition(":")
        dt.check(kind == "unix", "no unix bus address: " + address)
        values = dict(part.split("=", 1) for part in rest.split(","))
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(values["path"] if "path" in values else "\0" + values["abstract"])
        self.sock.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
        dt.check(self._line().startswith(b"OK "), "the bus refused the client")
        self.sock.sendall(b"BEGIN\r\n")
        self.serial = 0
        self.pending = b""
        self.call("/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", "org.freedesktop.DBus")
        self.replies(1, 30)

    def _line(self):
        data = b""
        while not data.endswith(b"\r\n"):
            chunk = self.sock.recv(1)
            dt.check(chunk, "the bus closed the connection")
            data += chunk
        return data

    @staticmethod
    def _pad(buffer, n):
        buffer += b"\0" * ((-len(buffer)) % n)

    @classmethod
    def _string(cls, buffer, text, length="I"):
        data = text.encode()
        if length == "I":
            cls._pad(buffer, 4)
        buffer += struct.pack("<" + length, len(data)) + data + b"\0"

    def message(self, path, interface, member, destination, signature="", body=b""):
        self.serial += 1
        fields = bytearray()
        for code, kind, value in ((1, "o", path), (2, "s", interface), (3, "s", member), (6, "s", destination),
                                  (8, "g", signature)):
            if code == 8 and not signature:
                continue
            self._pad(fields, 8)
            fields += bytes((code,))
            self._string(fields, kind, "B")
            if kind == "g":
                self._string(fields, value, "B")
            else:
                self._string(fields, value)
        header = bytearray(b"l\x01\x00\x01" + struct.pack("<III", len(body), self.serial, len(fields)))
        header += fields
        self._pad(header, 8)
        return bytes(header) + body

    def call(self, *args, **kwargs):
        self.sock.sendall(self.message(*args, **kwargs))

    def replies(self, count, seconds):
        """Reads messages until `count` replies (returns or errors) came; the errors."""
        errors = 0
        deadline = time.monotonic() + seconds
        self.sock.settimeout(1)
        while count > 0:
            dt.check(time.monotonic() < deadline, "the bus gave %d replies too few" % count)
            while True:
                if len(self.pending) >= 16:
                    body, serial, fields = struct.unpack_from("<III", self.pending, 4)
                    size = 16 + fields + ((-fields) % 8) + body
                    if len(self.pending) >= size:
                        kind = self.pending[1]
                        self.pending = self.pending[size:]
                        if kind in (2, 3):
                            count -= 1
                            errors += kind == 3
                        break
                try:
                    chunk = self.sock.recv(65536)
                except socket.timeout:
                    break
                dt.check(chunk, "the bus closed the connection")
                self.pending += chunk
        return errors

    @classmethod
    def command_line(cls, arguments):
        """The body of org.gtk.Application.CommandLine: (o aay a{sv})."""
        body = bytearray()
        cls._string(body, "/org/vorn/test/CommandLine")
        cls._pad(body, 4)
        array = bytearray()
        for argument in arguments:
            cls._pad(array, 4)
            data = argument.encode() + b"\0"
            array += struct.pack("<I", len(data)) + data
        body += struct.pack("<I", len(array)) + array
        cls._pad(body, 4)
        body += struct.pack("<I", 0)
        cls._pad(body, 8)
        return bytes(body)

    def close(self):
        self.sock.close()


def processed_logins(session):
    return session.log_text().count("#processLogin: urlText")


def case_burst(session):
    """300 launch texts handed over at once while a run waits for its
    server: one run, the others refused where the user sees why; the program
    stays up, its threads back where they were, and the run ends well."""
    server = dt.RefServer(session)
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", dt.ANSWERS,
                                     "--test-page", session.path("page.txt")])
    # The first launch's request is held by the server, as hold_request does.
    first = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    server.control("POST", "/control/fault?kind=slow&target=request")
    dt.hand_over(session, first)
    dt.wait_until(lambda: any(seen["operation"] == "KELMARrequest" for seen in server.control("GET", "/control/requests")),
                  30, "the held request")
    dt.check(processed_logins(session) == 1, "the first launch did not start its run:\n" + session.log_text())
    # Copies of the first: a new launch of the server would change its answer to the held request.
    launches = ["%s&n=%d" % (first, n) for n in range(BURST + 1)]
    bus = SessionBus()
    session.closers.append(bus.close)
    path = "/" + session.args.app_id.replace(".", "/").replace("-", "_")

    def hand_over(launch):
        bus.call(path, "org.gtk.Application", "CommandLine", session.args.app_id, "oaaya{sv}",
                 SessionBus.command_line([session.args.program, launch]))

    # One refused launch first: the notice is drawn and the engine's threads
    # for drawing are up; the count they settle at is the idle one.
    hand_over(launches.pop())
    dt.check(bus.replies(1, 60) == 0, "the first hand-over was answered with an error")
    dt.wait_until(lambda: NOTICE in ((dt.shown(session) or {}).get("text") or ""), 30, "the notice on the screen")
    counts = [threads_of(primary.pid)]

    def settled():
        time.sleep(1)
        counts.append(threads_of(primary.pid))
        return counts[-1] == counts[-2]
    dt.wait_until(settled, 30, "the threads to settle")
    idle = counts[-1]
    idle_names = thread_names(primary.pid)

    began = time.monotonic()
    for launch in launches:
        hand_over(launch)
    sent = time.monotonic() - began
    dt.check(sent < 1, "the burst took %.2f s" % sent)
    errors = bus.replies(BURST, 120)
    dt.check(errors == 0, "%d hand-overs were answered with an error" % errors)

    dt.check(NOTICE in ((dt.shown(session) or {}).get("text") or ""), "the notice is gone during the run")
    shot = os.path.join(session.args.shot or session.root, "launch-bound-notice.png")
    dt.screenshot(shot)
    session.args.tell("notice screenshot: " + shot)
    dt.check(primary.poll() is None, "the program ended:\n" + session.log_text()[-4000:])
    dt.check(processed_logins(session) == 1, "%d runs started" % processed_logins(session))
    refused = session.log_text().count("launch refused: a login is running")
    dt.check(2 <= refused <= BURST + 1, "%d launches were refused" % refused)
    dt.check(thread_names(primary.pid).count("Login") == 1, "login threads: %s" % thread_names(primary.pid))
    bindings = [seen for seen in server.control("GET", "/control/requests") if seen["operation"] == "KELMARbinding"]
    dt.check(len(bindings) == 1, "%d binding requests reached the server" % len(bindings))
    try:
        dt.wait_until(lambda: threads_of(primary.pid) <= idle, 30, "the threads back at %d" % idle)
    except dt.Failure:
        raise dt.Failure("threads %s, before the burst %s" % (thread_names(primary.pid), idle_names))

    server.control("POST", "/control/release")
    dt.wait_until(lambda: session.statuses(), 90, "the first run's end")
    dt.check(session.statuses() == ["status: OK"], "the runs: %s" % session.statuses())
    dt.wait_until(lambda: NOTICE not in ((dt.shown(session) or {}).get("text") or NOTICE), 30,
                  "the notice gone after the run")
    primary.send_signal(signal.SIGTERM)
    dt.check(primary.wait(60) == 0, "SIGTERM after the burst:\n" + session.log_text()[-4000:])


def case_cold_start(session):
    """A program started with a launch (as a link starts it) shows neither
    the launch text's keys nor its address among its arguments while its run
    waits for the server; the rest of its command line is as given."""
    server = dt.RefServer(session)
    issued = server.control("POST", "/control/launch?op=init&scheme=https")
    launch = issued["launch"]
    dt.check("bindingKey=" in launch and "authId=" in launch, "the launch carries no keys: " + launch)
    server.control("POST", "/control/fault?kind=slow&target=request")
    primary = session.start_primary(["--ca-file", server.ca, launch])
    dt.wait_until(lambda: any(seen["operation"] == "KELMARrequest" for seen in server.control("GET", "/control/requests")),
                  60, "the held request")
    arguments = command_line_as_nobody(primary.pid)
    dt.check(b"bindingKey" not in arguments, "the binding key is in the process list")
    dt.check(b"authId" not in arguments, "the auth id is in the process list")
    dt.check(b"kelmar" not in arguments, "the launch text is in the process list")
    dt.check(("--store\0%s\0" % session.store).encode() in arguments, "the rest went too: %r" % arguments)
    server.control("POST", "/control/release")
    primary.send_signal(signal.SIGTERM)
    dt.check(primary.wait(60) == 0, "SIGTERM during the run:\n" + session.log_text()[-4000:])


CASES = {
    "burst": case_burst,
    "cold-start": case_cold_start,
}


if __name__ == "__main__":
    sys.exit(dt.main(CASES, [("--app-id", {"required": True})]))
