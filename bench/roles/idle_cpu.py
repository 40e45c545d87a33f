#!/usr/bin/python3
"""Idle CPU of a server executable: starts it on a free loopback port, lets it settle, and
reads its user + system time from /proc over a window (default 10 s), first with nobody
connected, then with one idle ENet peer connected (ENet is serviced while peers exist).

Usage: bench/roles/idle_cpu.py build/apps/trix-master/trix-master [SECONDS]
"""

import os
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(pid, seconds, service=None):
    start_cpu, start = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - start < seconds:
        if service:
            service()
        else:
            time.sleep(0.1)
    return 100.0 * (cpu_seconds(pid) - start_cpu) / (time.monotonic() - start)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    exe, seconds = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    port = free_port()
    server = subprocess.Popen([exe, "-port", str(port)], stdout=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline()
        if "started" not in line:
            sys.exit("the server did not start: " + line)
        time.sleep(1.0)
        print("%s idle, nobody connected: %.2f %% CPU over %.0f s" % (os.path.basename(exe), measure(server.pid, seconds), seconds))
        import enet

        host = enet.Host(None, 1, 2, 0, 0)
        host.connect(enet.Address(b"127.0.0.1", port), 2)
        deadline = time.monotonic() + 10
        while host.service(50).type != enet.EVENT_TYPE_CONNECT:
            if time.monotonic() > deadline:
                sys.exit("no ENet connection")
        print("%s idle, one ENet peer connected: %.2f %% CPU over %.0f s"
              % (os.path.basename(exe), measure(server.pid, seconds, lambda: host.service(100)), seconds))
    finally:
        server.terminate()
        server.wait(10)


if __name__ == "__main__":
    main()
