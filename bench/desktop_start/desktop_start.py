#!/usr/bin/env python3
"""Start-up time and memory of the desktop program beside a bare WebKitGTK window.

Starts the program (on a fresh data folder each time) and the bare window
alternately, several times each, first each start with caches of its own, as
on a machine where neither ever ran (GTK's renderer compiles its shaders
then), then with one cache folder for all starts, warmed by one start of
each, as every later start on a machine is. It takes for each start the time from the
process's start to its own signal that the first screen is shown with its
text visible ("first screen shown <ms>" on standard error, asked for with
VORN_FIRST_SCREEN=1), then the memory of the process and its web processes
once it has settled. Then the program is started once more against the
reference server and runs one init and then opens, handed over as a desktop
hands them over (a second `vorn <launch>` on the same session bus), and the
memory is taken after each run.

Memory is the sum over the process and all its descendants (the engine's web
and network processes): resident set size (RSS, from /proc/<pid>/status) and
proportional set size (PSS, from /proc/<pid>/smaps_rollup). The ratios use
the RSS sum. The processor time the same processes had spent when the signal
came (user and system, from /proc/<pid>/stat, to a clock tick) moves much
less with the machine's load than the time does, and both programs name the
steps they reach on the way ("start-up <step> <ms>"), whose medians are
printed side by side. Run it under a session bus and a virtual display
(scripts/bench-desktop-start does).
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

SIGNAL = "first screen shown "
STEP = "start-up "
TICK = os.sysconf("SC_CLK_TCK")
START_BOUND = 60
RUN_BOUND = 90


class Failure(Exception):
    pass


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.02)
    raise Failure("timed out waiting for " + what)


def children_map():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # The name may hold blanks and brackets: the fields after the last ")".
        ppid = int(stat[stat.rfind(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    return children


def tree(pid):
    children = children_map()
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def field_kb(path, name):
    try:
        with open(path) as f:
            for line in f:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def processor_seconds(pid):
    """User and system time of the process and its descendants, those that
    ended and were waited for included."""
    total = 0
    for member in tree(pid):
        try:
            with open("/proc/%d/stat" % member) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        total += sum(int(value) for value in fields[11:15])  # utime, stime, cutime, cstime
    return total / TICK


def load_average():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return "?"


class Memory:
    def __init__(self, pid):
        self.rss = 0
        self.pss = 0
        self.names = []
        for member in tree(pid):
            rss = field_kb("/proc/%d/status" % member, "VmRSS")
            if rss == 0:
                continue  # a helper that has no memory of its own (or is gone)
            self.rss += rss
            self.pss += field_kb("/proc/%d/smaps_rollup" % member, "Pss")
            self.names.append("%s %d" % (process_name(member), rss // 1024))

    def text(self):
        return "%6.0f MB RSS  %6.0f MB PSS  %d processes (%s)" % (
            self.rss / 1024, self.pss / 1024, len(self.names), ", ".join(self.names))


class Started:
    """One process whose standard error is watched for the signal."""

    def __init__(self, command, env, log_path):
        self.log = open(log_path, "w")
        self.shown = None
        self.processor = None
        self.steps = {}
        self.began = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stderr:
            if self.shown is None and line.startswith(SIGNAL):
                self.processor = processor_seconds(self.process.pid)
                self.shown = time.monotonic() - self.began
            elif line.startswith(STEP):
                step, _, ms = line[len(STEP):].strip().rpartition(" ")
                if ms.isdigit():
                    self.steps.setdefault(step, int(ms))
            self.log.write(line)
            self.log.flush()

    def wait_shown(self):
        wait_until(lambda: self.shown is not None or self.process.poll() is not None, START_BOUND,
                   "the first screen")
        if self.shown is None:
            raise Failure("ended before its first screen (see %s)" % self.log.name)
        return self.shown

    def stop(self):
        members = tree(self.process.pid)
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        # Its web processes end with it; the next start must not meet them.
        def gone():
            return all(not os.path.exists("/proc/%d" % member) or
                       open("/proc/%d/stat" % member).read().split(") ")[-1].startswith("Z")
                       for member in members[1:])
        try:
            wait_until(gone, 10, "the web processes to end")
        except (Failure, OSError):
            pass
        self.reader.join(5)
        self.log.close()


class Bench:
    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="vorn-desktop-start-")
        self.count = 0

    def environment(self, name, cache=None):
        """A start's own folders; cache names a cache folder to share instead
        of a new one."""
        root = os.path.join(self.root, name)
        env = dict(os.environ)
        for variable, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                              ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state")):
            path = os.path.join(root, sub)
            if sub == "cache" and cache is not None:
                path = os.path.join(self.root, cache)
            os.makedirs(path, exist_ok=True)
            env[variable] = path
        env["VORN_FIRST_SCREEN"] = "1"
        return root, env

    def start(self, kind, extra=(), cache=None):
        self.count += 1
        root, env = self.environment("%s-%d" % (kind, self.count), cache)
        if kind == "vorn":
            command = [self.args.program, "--store", os.path.join(root, "store"), *extra]
        else:
            command = [self.args.bare]
        return Started(command, env, os.path.join(root, "log.txt")), root, env

    def one_start(self, kind, cache=None):
        started, _, _ = self.start(kind, cache=cache)
        try:
            shown = started.wait_shown()
            time.sleep(self.args.settle)
            memory = Memory(started.process.pid)
        finally:
            started.stop()
        return shown, memory, started.processor, started.steps

    def runs(self):
        """One init, then opens, handed to the running program; memory after each."""
        ports_path = os.path.join(self.root, "ports")
        ca = os.path.join(self.root, "ca.pem")
        with open(ports_path, "w") as out, open(os.path.join(self.root, "server.log"), "w") as err:
            server = subprocess.Popen([self.args.refserver, "--port", "0", "--ca-out", ca], stdout=out, stderr=err)
        try:
            wait_until(lambda: "https " in open(ports_path).read() or server.poll() is not None, 30,
                       "the reference server")
            ports = dict(line.split() for line in open(ports_path) if line.strip())
            control = int(ports["http"])

            def launch(op):
                request = urllib.request.Request("http://127.0.0.1:%d/control/launch?op=%s&scheme=https"
                                                 % (control, op), method="POST", data=b"")
                with urllib.request.urlopen(request, timeout=10) as reply:
                    return json.load(reply)["launch"]

            result = os.path.join(self.root, "runs-result.txt")
            started, root, env = self.start("vorn", ["--ca-file", ca, "--test-script", self.args.answers,
                                                     "--test-result", result])
            rows = []
            try:
                started.wait_shown()
                time.sleep(self.args.settle)
                rows.append(("after start", Memory(started.process.pid)))

                def statuses():
                    try:
                        with open(result) as f:
                            return [line.strip() for line in f if line.startswith("status: ")]
                    except FileNotFoundError:
                        return []

                for run in range(self.args.tab_runs):
                    op = "init" if run == 0 else "open"
                    handed = subprocess.run([self.args.program, launch(op)], env=env, capture_output=True,
                                            text=True, timeout=60)
                    if handed.returncode != 0:
                        raise Failure("the launch was not handed over: " + handed.stderr)
                    wait_until(lambda: len(statuses()) == run + 1, RUN_BOUND, "run %d (%s)" % (run + 1, op))
                    if statuses()[-1] != "status: OK":
                        raise Failure("run %d (%s) ended %s (see %s)" % (run + 1, op, statuses()[-1], root))
                    time.sleep(self.args.settle)
                    rows.append(("after run %d (%s)" % (run + 1, op), Memory(started.process.pid)))
            finally:
                started.stop()
            return rows
        finally:
            server.kill()
            server.wait(10)

    def close(self):
        if not self.args.keep:
            shutil.rmtree(self.root, ignore_errors=True)


def compare(bench, args, caches):
    """The alternated starts of both, with caches of each start's own
    ("fresh": a first start on the machine, GTK's renderer compiling its
    shaders) or one cache folder for all, warmed by one start of each first
    ("warm": every later start)."""
    shared = None
    print()
    if caches == "warm":
        shared = "shared-cache"
        for kind in ("vorn", "bare"):
            bench.one_start(kind, shared)
        print("later starts: one cache folder for all, warmed by one start of each first")
    else:
        print("first starts: each start with a cache folder of its own (GTK's renderer compiles its shaders)")
    results = {"vorn": [], "bare": []}
    steps = {"vorn": [], "bare": []}
    processor = {"vorn": [], "bare": []}
    for index in range(args.starts):
        # Which goes first changes, so that neither always meets the other's leftovers.
        for kind in ("vorn", "bare") if index % 2 == 0 else ("bare", "vorn"):
            shown, memory, spent, reached = bench.one_start(kind, shared)
            results[kind].append((shown, memory))
            processor[kind].append(spent)
            steps[kind].append(reached)
            print("%-4s start %d: first screen %5.2f s, processor %4.2f s  %s  (load %s)"
                  % (kind, index + 1, shown, spent, memory.text(), load_average()))
            sys.stdout.flush()
    medians = {}
    if args.starts > 0:
        print()
    for kind in ("vorn", "bare") if args.starts > 0 else ():
        times = [shown for shown, _ in results[kind]]
        rss = [memory.rss / 1024 for _, memory in results[kind]]
        pss = [memory.pss / 1024 for _, memory in results[kind]]
        medians[kind] = (statistics.median(times), statistics.median(rss), statistics.median(pss))
        print("%-4s median: first screen %5.2f s (%.2f-%.2f)  memory after start %4.0f MB RSS (%.0f-%.0f), "
              "%4.0f MB PSS" % (kind, medians[kind][0], min(times), max(times), medians[kind][1], min(rss),
                                max(rss), medians[kind][2]))
    if medians:
        names = []
        for kind in ("vorn", "bare"):
            for reached in steps[kind]:
                names += [name for name in reached if name not in names]
        names.sort(key=lambda name: statistics.median(
            [reached[name] for kind in ("vorn", "bare") for reached in steps[kind] if name in reached]))
        print()
        print("steps, median ms since the process began:   vorn    bare")
        for name in names:
            cells = []
            for kind in ("vorn", "bare"):
                seen = [reached[name] for reached in steps[kind] if name in reached]
                cells.append("%7.0f" % statistics.median(seen) if seen else "      -")
            print("  %-40s %s %s" % (name, cells[0], cells[1]))
        print()
        pairs = [vorn[0] / bare[0] for vorn, bare in zip(results["vorn"], results["bare"])]
        print("ratio first screen (vorn / bare), %s caches: %.2f (median of the pairs %.2f)"
              % (caches, medians["vorn"][0] / medians["bare"][0], statistics.median(pairs)))
        print("ratio processor time to the first screen (vorn / bare): %.2f"
              % (statistics.median(processor["vorn"]) / statistics.median(processor["bare"])))
        print("ratio memory after start (vorn / bare): %.2f" % (medians["vorn"][1] / medians["bare"][1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--bare", required=True)
    parser.add_argument("--refserver", required=True)
    parser.add_argument("--answers", required=True, help="the script that answers the run's screens")
    parser.add_argument("--build", default="", help="the build's type, for the heading")
    parser.add_argument("--starts", type=int, default=5, help="starts of each")
    parser.add_argument("--tab-runs", type=int, default=10, help="runs against the reference server")
    parser.add_argument("--settle", type=float, default=1.0, help="seconds before memory is taken")
    parser.add_argument("--caches", choices=("fresh", "warm", "both"), default="both",
                        help="starts with caches of their own, with one warmed cache folder, or both in turn")
    parser.add_argument("--keep", action="store_true", help="keep the logs and data folders")
    args = parser.parse_args()

    bench = Bench(args)
    try:
        print("desktop start-up: %s build, %d starts each, alternating; memory %.1f s after the signal; "
              "load average %s on %d processors" % (args.build or "unknown", args.starts, args.settle,
                                                     load_average(), os.cpu_count()))
        print("renderer: GSK_RENDERER=%s" % os.environ.get("GSK_RENDERER", "(not set)"))
        for caches in ("fresh", "warm") if args.caches == "both" else (args.caches,):
            compare(bench, args, caches)
        if args.tab_runs > 0:
            print()
            print("vorn against the reference server (one init, then opens; test hooks answer the screens):")
            for label, memory in bench.runs():
                print("  %-20s %s" % (label, memory.text()))
        print("load average at the end: %s" % load_average())
    except Failure as failure:
        print("FAILED: %s (data in %s)" % (failure, bench.root))
        args.keep = True
        return 1
    finally:
        bench.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
