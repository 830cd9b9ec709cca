#!/usr/bin/env python3
"""The programs as a packager ships them: `cmake --install` of the built tree
into a scratch prefix puts the programs, the desktop entry, the icon, the
licence page and the resources in their places, and the installed programs
read their resources from there, not from the tree they were built in (the
installed text table is changed, and the screens say what it says). Each
program prints its version and build number and its options.
One case a run: desktop_install_test.py CASE --program ... --build DIR ..."""

import os
import subprocess
import sys

import desktop_test as dt
from desktop_test import check, wait_until

# The installed text table's words, changed so that only its reader says them.
CONTINUE = ('{key="continueKey",value="Continue"}', '{key="continueKey",value="Continue from the prefix"}')
NO_CONNECTION = ('{key="connection_error",value="The connection to the server failed."}',
                 '{key="connection_error",value="The installed table says the connection failed."}')

PLACES = (
    "bin/vorn",
    "bin/vorn-cli",
    "lib/vorn/libvorn.so",
    "lib/vorn/libvorn-cli.so",
    "share/applications/vorn.desktop",
    "share/icons/hicolor/scalable/apps/vorn.svg",
    "share/vorn/res.dat",
    "share/vorn/web/licences.html",
    "share/vorn/web/guide.html",
    "share/vorn/web/guide-cz.html",
    "share/vorn/web/guide-sk.html",
    "share/vorn/web/vorn.js",
    "share/vorn/keyboard",
)


def install(session):
    prefix = session.path("prefix")
    done = session.run([session.args.cmake, "--install", session.args.build, "--prefix", prefix], timeout=120)
    check(done.returncode == 0, "cmake --install failed:\n" + done.stdout + done.stderr)
    for place in PLACES:
        check(os.path.exists(os.path.join(prefix, place)), "not installed: " + place)
    # The entry names the program as the prefix's bin puts it on the PATH.
    with open(os.path.join(prefix, "share/applications/vorn.desktop")) as entry:
        lines = entry.read().splitlines()
    check("Exec=vorn %u" in lines and "Icon=vorn" in lines, "the desktop entry: %r" % lines)
    table = os.path.join(prefix, "share/vorn/res.dat")
    with open(table, encoding="utf-8") as f:
        text = f.read()
    for old, new in (CONTINUE, NO_CONNECTION):
        check(old in text, "the installed text table has no " + old)
        text = text.replace(old, new)
    with open(table, "w", encoding="utf-8") as f:
        f.write(text)
    return prefix


def case_installed(session):
    prefix = install(session)
    program = os.path.join(prefix, "bin", "vorn")
    cli = os.path.join(prefix, "bin", "vorn-cli")
    expected = "%s %s (build %s)\n"
    for name, path in (("vorn", program), ("vorn-cli", cli)):
        told = session.run([path, "--version"])
        check(told.returncode == 0 and told.stdout == expected % (name, session.args.version, session.args.build_number),
              "%s --version: %d %r %r" % (name, told.returncode, told.stdout, told.stderr))
        helped = session.run([path, "--help"])
        check(helped.returncode == 0 and helped.stdout.startswith("usage: " + name + " "),
              "%s --help: %d %r %r" % (name, helped.returncode, helped.stdout, helped.stderr))
        options = [line.split()[0] for line in helped.stdout.splitlines()[1:] if line.startswith("  -")]
        for option in ("--store", "--ca-file", "--version", "--help"):
            check(option in options, "%s --help does not name %s on a line of its own:\n%s" % (name, option, helped.stdout))

    # The command line tells a launch text that names no server in the installed table's words.
    told = session.run([cli, "--store", session.path("cli-store"), "kelmar://callback?authId=QUJD"])
    check("The installed table says the connection failed." in told.stderr,
          "vorn-cli did not read the installed text table: %d %r" % (told.returncode, told.stderr))

    # The desktop program's welcome screen, in the installed table's words;
    # its first frame drawn is kept as a picture where one is asked for.
    session.args.program = program
    session.env["VORN_FIRST_SCREEN"] = "1"
    primary = session.start_primary(["--test-script", dt.answer_script(session), "--test-page", session.path("page.txt")])

    def text():
        return (dt.shown(session) or {}).get("text") or ""

    try:
        wait_until(lambda: "Hello" in text() and "Continue from the prefix" in text(), 30, "the welcome screen")
    except dt.Failure:
        raise dt.Failure("the installed program's screen: %r\n%s" % (text(), session.log_text()))
    if session.args.shots:
        wait_until(lambda: "first screen shown" in session.log_text(), 30, "the first screen's frame")
        os.makedirs(session.args.shots, exist_ok=True)
        shot = os.path.join(session.args.shots, "installed-welcome.png")
        dt.screenshot(shot)
        session.args.tell("screenshot: " + shot)
    primary.terminate()
    check(primary.wait(60) == 0, "SIGTERM:\n" + session.log_text())


CASES = {"installed": case_installed}


def main():
    return dt.main(CASES, options=(
        ("--build", {"required": True, "help": "the built tree to install"}),
        ("--cmake", {"required": True, "help": "the cmake that built it"}),
        ("--version", {"required": True, "help": "the version the programs print"}),
        ("--build-number", {"required": True, "help": "the build number they print"}),
    ))


if __name__ == "__main__":
    sys.exit(main())
