#!/usr/bin/env python3
"""The desktop program and vorn-cli on one identity store, against the
reference server: in turn, each open starts from what the other program
wrote; at once, the program that comes second waits a bounded time, then
ends before it sends anything and says why. Every case ends with the
identity opening in both. The window is driven as the journeys drive it;
its screens are saved as PNGs in the case's folder of --shots.
One case a run: desktop_store_test.py CASE --program ... --cli ..."""

import subprocess
import sys

import desktop_journeys as dj
import desktop_test as dt
from desktop_test import check, wait_until

IN_USE = "The identity store is in use by another program."
# The working page's words while a run waits for the store.
WAITING = IN_USE + " Waiting until it is free."
# vorn-cli's exit status for a store another program kept.
STORE_IN_USE = 75


class Cli:
    """vorn-cli on the desktop program's store, trusting the same server."""

    def __init__(self, journey):
        self.journey = journey
        self.count = 0

    def start(self, launch, *extra):
        session = self.journey.session
        self.count += 1
        out = session.path("cli-%d.out" % self.count)
        command = [session.args.cli, "--store", session.store, "--ca-file", self.journey.server.ca, "--yes", *extra,
                   launch]
        with open(out, "w") as stdout, open(out + ".err", "w") as stderr:
            process = subprocess.Popen(command, env=session.env, stdout=stdout, stderr=stderr)
        session.processes.append(process)
        return process, out

    def finish(self, process, out, what):
        try:
            code = process.wait(120)
        except subprocess.TimeoutExpired:
            raise dt.Failure("vorn-cli did not end: " + what)
        with open(out) as stdout, open(out + ".err") as stderr:
            told = (stdout.read(), stderr.read())
        self.journey.session.args.tell("vorn-cli, %s: exit %d, %s" % (what, code, told[0].splitlines()[:1]))
        return code, told

    def run(self, launch, what, *extra):
        process, out = self.start(launch, *extra)
        return self.finish(process, out, what)

    def opens(self, what):
        code, (out, err) = self.run(self.journey.launch("open"), what)
        check(code == 0 and "status: OK" in out, "vorn-cli's %s: exit %d\n%s\n%s" % (what, code, out, err))


def protocol_requests(journey):
    return sum(1 for seen in journey.server.control("GET", "/control/requests") if seen["operation"] == "KELMARrequest")


def hold_next_request(journey):
    """The server holds the next protocol request it gets; a function that
    waits until it holds one."""
    before = protocol_requests(journey)
    journey.server.control("POST", "/control/fault?kind=slow&target=request")
    return lambda what: wait_until(lambda: protocol_requests(journey) > before, 60, what)


def desktop_opens(journey, what, shot):
    status, met = dj.drive(journey, journey.launch("open"), what=what)
    check(status == "status: OK", "%s: %s %s" % (what, status, met))
    journey.check_key(journey.state(), what)
    # The server's page in the tab, under its own title.
    journey.wait(lambda p: "/signed-in" in p.get("content", "") and "Signed in" in p.get("text", ""),
                 "the server's page after " + what)
    dj.end_screen(journey, shot)


def case_in_turn(session):
    """the desktop program and vorn-cli open in turn, the desktop program running all along"""
    j = dj.Journey(session, "store-in-turn")
    dj.new_user(j)
    dj.plain_init(j)
    cli = Cli(j)
    for turn in (1, 2):
        cli.opens("open %d" % turn)
        # The program read what vorn-cli wrote: its open sends the identity's present state.
        desktop_opens(j, "the desktop's open after vorn-cli's open %d" % turn, "desktop-open-%d" % turn)
    j.stop()


def case_at_once(session):
    """the desktop program and vorn-cli at once, each while the other has the store"""
    j = dj.Journey(session, "store-at-once")
    dj.new_user(j)
    dj.plain_init(j)
    cli = Cli(j)

    # The server checks the binding key of the launch it issued last: each
    # phase issues the launch that runs last.
    # The desktop's open has the store while its server holds the open's request.
    turned_away = j.launch("open")
    held = hold_next_request(j)
    count = j.runs_ended() + 1
    j.hand_over(j.launch("open"))
    held("the desktop's held open")
    code, (out, err) = cli.run(turned_away, "while the desktop's open runs", "--store-wait", "1")
    check(code == STORE_IN_USE and IN_USE in err, "vorn-cli while the desktop's open runs: exit %d\n%s\n%s" % (
        code, out, err))
    j.server.control("POST", "/control/release")
    dj.answer(j, lambda: j.runs_ended() >= count, what="the desktop's held open")
    check(session.statuses()[count - 1] == "status: OK", "the desktop's held open: " + session.statuses()[count - 1])
    j.check_key(j.state(), "the desktop's held open")
    dj.end_screen(j, "desktop-open-that-had-the-store")

    # vorn-cli's open has the store while its server holds its request: the
    # desktop's open, handed over meanwhile, ends on the screen with the reason.
    refused = j.launch("open")
    held = hold_next_request(j)
    process, out = cli.start(j.launch("open"))
    held("vorn-cli's held open")
    count = j.runs_ended() + 1
    j.hand_over(refused)
    # While it waits, the working page says for what, with the run's Cancel.
    page = j.wait_text(WAITING, seconds=30)
    check(page.get("working") and j.target(page, ident="working-cancel"),
          "the wait's working page: %s" % [(t["id"], t["text"]) for t in page.get("targets") or []])
    j.shot("desktop-waits-for-the-store")
    status = j.wait_run_end(count, "the desktop's open while vorn-cli has the store")
    check(status == "status: refused", "the desktop's open while vorn-cli has the store: " + status)
    dj.end_screen(j, "desktop-store-in-use")
    # The result card over the tab's page has the window: its Done in view.
    page = j.wait_text(IN_USE)
    done = j.target(page, text="Done")
    check(WAITING not in page["text"] and done and 0 < done["y"] < page["height"] and page["height"] > 400,
          "the result card: %r, Done %s in a view %s high" % (page["text"][:300], done, page.get("height")))
    j.server.control("POST", "/control/release")
    code, (told, err) = cli.finish(process, out, "the held open")
    check(code == 0 and "status: OK" in told, "vorn-cli's held open: exit %d\n%s\n%s" % (code, told, err))

    # Both go on with the identity as the other left it.
    desktop_opens(j, "the desktop's open afterwards", "desktop-open-afterwards")
    cli.opens("open afterwards")
    j.stop()


CASES = {
    "desktop-in-turn": case_in_turn,
    "desktop-at-once": case_at_once,
}


def main():
    return dt.main(CASES, options=(("--cli", {"required": True, "help": "the built vorn-cli"}),),
                   before_close=dj.keep_log)


if __name__ == "__main__":
    sys.exit(main())
