#!/usr/bin/env python3
"""The command line's run beside its network floor.

Starts the reference server on free loopback ports and times, alternately,
`vorn-cli` running an init (on a fresh store) or an open (of the identity an
earlier init made) and the floor of the same run: one curl process that
makes the same requests (methods, paths, bodies, as the server recorded them
for that kind of run) over one TLS connection, trusting the same authority.
Each kind of run is measured `--runs` times, the client and its floor one
after the other, in changing order; the medians and the ratios, client over
floor, are printed last (goal 1.5 or less).

The stores are on a memory file system where there is one (/dev/shm): the
identity file is written durably (synced) at every run, and what a disk
makes of that is not the client's own cost, nor part of the floor.
Nothing of this is a test: the numbers depend on the machine.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request


def control(port, method, path):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", method=method,
                                     data=b"" if method == "POST" else None)
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.load(reply)


def start_server(refserver, work):
    ports = os.path.join(work, "ports")
    with open(ports, "w") as out, open(os.path.join(work, "server.log"), "w") as err:
        server = subprocess.Popen([refserver, "--port", "0", "--ca-out", os.path.join(work, "ca.pem")],
                                  stdout=out, stderr=err)
    for _ in range(100):
        text = open(ports).read()
        found = dict(line.split() for line in text.splitlines() if len(line.split()) == 2)
        if "http" in found and "https" in found:
            return server, int(found["http"]), int(found["https"])
        if server.poll() is not None:
            break
        time.sleep(0.1)
    server.kill()
    sys.exit("cli_run: the reference server did not start")


class Runs:
    def __init__(self, args, work, http, https):
        self.cli = args.cli
        self.curl = args.curl
        self.work = work
        self.http = http
        self.https = https
        self.ca = os.path.join(work, "ca.pem")
        self.stores = args.stores
        self.count = 0

    def launch(self, op):
        field = "launch" if op == "init" else "link"
        return control(self.http, "POST", f"/control/launch?op={op}&scheme=https")[field]

    def fresh_store(self):
        self.count += 1
        return os.path.join(self.stores, f"store-{self.count}")

    # One run of the command line; its time and the requests the server saw.
    def client(self, op, store):
        control(self.http, "POST", "/control/reset")
        text = self.launch(op)
        start = time.perf_counter()
        done = subprocess.run([self.cli, "--store", store, "--ca-file", self.ca, "--yes", text],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        seconds = time.perf_counter() - start
        if done.returncode != 0 or "status: OK" not in done.stdout:
            sys.exit(f"cli_run: the {op} failed ({done.returncode}):\n{done.stdout}{done.stderr}")
        return seconds, control(self.http, "GET", "/control/requests")

    # The same requests from one curl process over one connection.
    def floor_arguments(self, requests, op):
        arguments = [self.curl]
        for i, request in enumerate(requests):
            if i:
                arguments.append("--next")
            url = f"https://127.0.0.1:{self.https}{request['path']}"
            arguments += ["--cacert", self.ca, "-s", "-o", os.devnull]
            if request["method"] == "POST":
                body = os.path.join(self.work, f"{op}-body-{i}")
                with open(body, "w") as out:
                    out.write(request["body"])
                for name, value in request["headers"]:
                    if name.lower() == "content-type":
                        arguments += ["-H", f"Content-Type: {value}"]
                arguments += ["--data-binary", "@" + body]
            arguments.append(url)
        return arguments

    def floor(self, arguments):
        control(self.http, "POST", "/control/reset")
        start = time.perf_counter()
        done = subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"cli_run: the floor failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
        seen = control(self.http, "GET", "/control/requests")
        ports = {dict(r["headers"]).get("REMOTE_PORT") for r in seen}
        if len(ports) != 1:
            sys.exit(f"cli_run: the floor used {len(ports)} connections")
        return seconds


def describe(requests):
    return ", ".join(f"{r['method']} {len(r['body'])} B" for r in requests)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--refserver", required=True)
    parser.add_argument("--curl", default=shutil.which("curl") or "curl")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vorn-cli-run-")
    memory = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    args.stores = tempfile.mkdtemp(prefix="vorn-cli-stores-", dir=memory)
    server, http, https = start_server(args.refserver, work)
    try:
        runs = Runs(args, work, http, https)
        print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores; stores in {args.stores}")
        # A first init and open, not counted: they make the identity the opens
        # use and show the requests each kind of run makes.
        kept = runs.fresh_store()
        _, init_requests = runs.client("init", kept)
        _, open_requests = runs.client("open", kept)
        floors = {"init": runs.floor_arguments(init_requests, "init"),
                  "open": runs.floor_arguments(open_requests, "open")}
        print(f"init requests: {describe(init_requests)}")
        print(f"open requests: {describe(open_requests)}")
        times = {key: [] for key in ("init", "init floor", "open", "open floor")}
        for i in range(args.runs):
            for op in ("init", "open"):
                store = runs.fresh_store() if op == "init" else kept
                pair = [lambda: runs.client(op, store)[0], lambda: runs.floor(floors[op])]
                if i % 2:
                    pair.reverse()
                first, second = pair[0](), pair[1]()
                client, floor = (first, second) if i % 2 == 0 else (second, first)
                times[op].append(client)
                times[op + " floor"].append(floor)
                print(f"run {i + 1} {op}: {client * 1000:.1f} ms, floor {floor * 1000:.1f} ms, "
                      f"{client / floor:.2f}x")
        print(f"load average {os.getloadavg()[0]:.1f}")
        median = {key: statistics.median(values) for key, values in times.items()}
        for op in ("init", "open"):
            print(f"median {op}: {median[op] * 1000:.1f} ms over a floor of {median[op + ' floor'] * 1000:.1f} ms: "
                  f"{median[op] / median[op + ' floor']:.2f}x (goal 1.5)")
    finally:
        server.terminate()
        server.wait(timeout=10)
        if args.keep:
            print(f"kept {work} and {args.stores}")
        else:
            shutil.rmtree(work, ignore_errors=True)
            shutil.rmtree(args.stores, ignore_errors=True)


if __name__ == "__main__":
    main()
