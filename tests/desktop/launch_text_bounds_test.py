#!/usr/bin/env python3
"""Launch texts over the bound handed to the running program, and an error
during a run of a build with the test hooks: the desktop program as a
process, one case per run (the shared helpers are desktop_test's and the bus
is spoken as launch_bound_test speaks it)."""
import os
import signal
import socket
import struct
import sys
import time
import urllib.parse

import desktop_test as dt
import launch_bound_test as lb

# The longest launch text taken, in bytes (UriHelper::LAUNCH_TEXT_BOUND).
BOUND = 8192


def padded(launch, size):
    """The launch with a parameter nothing reads, `size` bytes long."""
    text = launch + "&pad="
    return text + "p" * (size - len(text))


class Bus(lb.SessionBus):
    def exit_status(self, seconds):
        """The exit status (the body's int32) of the next method return."""
        deadline = time.monotonic() + seconds
        self.sock.settimeout(1)
        while True:
            dt.check(time.monotonic() < deadline, "no answer from the running program")
            if len(self.pending) >= 16:
                body, _, fields = struct.unpack_from("<III", self.pending, 4)
                start = 16 + fields + ((-fields) % 8)
                if len(self.pending) >= start + body:
                    kind = self.pending[1]
                    message, self.pending = self.pending[:start + body], self.pending[start + body:]
                    if kind == 3:
                        raise dt.Failure("the hand-over was answered with an error")
                    if kind == 2 and body >= 4:
                        return struct.unpack_from("<i", message, start)[0]
                    continue
            try:
                chunk = self.sock.recv(1 << 20)
            except socket.timeout:
                continue
            dt.check(chunk, "the bus closed the connection")
            self.pending += chunk


def requests_seen(server):
    return server.control("GET", "/control/requests")


def case_over_the_bound(session):
    """A launch text longer than the bound starts nothing: a second start
    refuses it with the bad-launch-text message and exit 2, and one handed
    over on the bus directly (a megabyte, twenty) is answered with exit 2 by
    the running program, which starts no login and sends no request; the
    same launch at the bound runs."""
    server = dt.RefServer(session)
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", dt.ANSWERS,
                                     "--test-page", session.path("page.txt")])
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]

    started = session.run([session.args.program, padded(launch, BOUND + 1)])
    dt.check(started.returncode == 2, "a second start exited %d:\n%s" % (started.returncode, started.stderr))
    dt.check("not a launch URL: longer than 8192 bytes" in started.stderr, "the start said: " + started.stderr)

    bus = Bus()
    session.closers.append(bus.close)
    path = "/" + session.args.app_id.replace(".", "/").replace("-", "_")
    for size in (BOUND + 1, 1 << 20, 20 << 20):
        bus.call(path, "org.gtk.Application", "CommandLine", session.args.app_id, "oaaya{sv}",
                 lb.SessionBus.command_line([session.args.program, padded(launch, size)]))
        status = bus.exit_status(120)
        dt.check(status == 2, "a hand-over of %d bytes was answered with %d" % (size, status))
    dt.check(primary.poll() is None, "the program ended:\n" + session.log_text()[-4000:])
    dt.check(lb.processed_logins(session) == 0, "a login started:\n" + session.log_text()[-4000:])
    dt.check(requests_seen(server) == [], "requests reached the server: %s" % requests_seen(server))

    dt.hand_over(session, padded(launch, BOUND))
    dt.wait_until(lambda: session.statuses(), 90, "the run at the bound")
    dt.check(session.statuses() == ["status: OK"], "the runs: %s" % session.statuses())
    primary.send_signal(signal.SIGTERM)
    dt.check(primary.wait(60) == 0, "SIGTERM after the runs:\n" + session.log_text()[-4000:])


def case_error_page(session):
    """A binding whose server answers with a web page fails with an error
    that the run reports; in a build with the test hooks it ends on the
    result page as in any other, with no dialog over the window holding the
    login, and the next launch is taken and runs."""
    server = dt.RefServer(session)
    primary = dt.start_on_a_page(session, server)
    server.control("POST", "/control/fault?kind=html&target=binding")
    dt.hand_over(session, server.control("POST", "/control/launch?op=init&scheme=https")["launch"])

    def ended():
        page = dt.shown(session)
        return (page is not None and "A communication error occurred." in page["text"]
                and not dt.run_shown(page["text"]) and page["progress"] == "hidden")
    try:
        dt.wait_until(ended, dt.RUN_END_BOUND, "the failed run's result page")
    except dt.Failure:
        raise dt.Failure("the screen after the run: %s\n%s" % (dt.shown(session), session.log_text()[-4000:]))
    dt.wait_until(lambda: session.statuses(), 30, "the failed run's end")
    dt.check(session.statuses() == ["status: refused"], "the runs: %s" % session.statuses())
    windows = dt.windows_of(session, primary)
    over = [w for w in windows if dt.transient_for(session, w) is not None]
    dt.check(len(windows) == 1 and not over, "windows of the program: %s, over the main one: %s" % (windows, over))
    shots = session.args.shots or session.root
    os.makedirs(shots, exist_ok=True)
    shot = os.path.join(shots, "error-page.png")
    dt.screenshot(shot)
    session.args.tell("error page screenshot: " + shot)

    dt.hand_over(session, server.control("POST", "/control/launch?op=init&scheme=https")["launch"])
    dt.wait_until(lambda: len(session.statuses()) == 2, 90, "the next run")
    dt.check(session.statuses() == ["status: refused", "status: OK"], "the runs: %s" % session.statuses())
    primary.send_signal(signal.SIGTERM)
    dt.check(primary.wait(60) == 0, "SIGTERM after the runs:\n" + session.log_text()[-4000:])


def case_refused_texts(session):
    """A text the command line refuses as a bad launch text (exit 2) is
    refused alike by a second start and by the running program over the bus:
    one naming nothing, or giving twice where to connect or what it proves
    (under one name, or under its two names with two values). Neither starts
    a login or sends a request; a value under both of its names with one
    value runs, as old links give it."""
    server = dt.RefServer(session)
    primary = session.start_primary(["--ca-file", server.ca, "--test-script", dt.ANSWERS,
                                     "--test-page", session.path("page.txt")])
    launch = server.control("POST", "/control/launch?op=init&scheme=https")["launch"]
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(launch).query)
    auth_id = urllib.parse.quote(query["authId"][0], safe="")
    r3_url = urllib.parse.quote(query["r3Url"][0], safe="")
    refused = [
        "kelmar://callback?",
        launch + "&authId=" + auth_id,
        launch + "&r3Url=" + r3_url,
        launch + "&id=QUJD",
        launch + "&url=" + urllib.parse.quote(query["r3Url"][0] + "/elsewhere", safe=""),
    ]
    bus = Bus()
    session.closers.append(bus.close)
    path = "/" + session.args.app_id.replace(".", "/").replace("-", "_")
    for text in refused:
        started = session.run([session.args.program, text])
        dt.check(started.returncode == 2, "a second start of %s exited %d:\n%s"
                 % (text[:60], started.returncode, started.stderr))
        bus.call(path, "org.gtk.Application", "CommandLine", session.args.app_id, "oaaya{sv}",
                 lb.SessionBus.command_line([session.args.program, text]))
        status = bus.exit_status(120)
        dt.check(status == 2, "a hand-over of %s was answered with %d" % (text[:60], status))
    session.args.tell("refused on both channels: %d texts" % len(refused))
    dt.check(primary.poll() is None, "the program ended:\n" + session.log_text()[-4000:])
    dt.check(lb.processed_logins(session) == 0, "a login started:\n" + session.log_text()[-4000:])
    dt.check(requests_seen(server) == [], "requests reached the server: %s" % requests_seen(server))

    dt.hand_over(session, launch + "&id=" + auth_id + "&url=" + r3_url)
    dt.wait_until(lambda: session.statuses(), 90, "the run with both names")
    dt.check(session.statuses() == ["status: OK"], "the runs: %s" % session.statuses())
    primary.send_signal(signal.SIGTERM)
    dt.check(primary.wait(60) == 0, "SIGTERM after the runs:\n" + session.log_text()[-4000:])


CASES = {
    "over-the-bound": case_over_the_bound,
    "refused-texts": case_refused_texts,
    "error-page": case_error_page,
}


if __name__ == "__main__":
    sys.exit(dt.main(CASES, [("--app-id", {"required": True})]))
