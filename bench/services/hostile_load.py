#!/usr/bin/python3
"""The master server under hostile load, measured from outside with Debian's python3-enet.

    bench/services/hostile_load.py build/apps/trix-master/trix-master [--workers N] [--seconds S]
        [--database-url postgresql://user@host:port/db --password-file FILE] [--no-churn]

Prints three figures:
  1. While 64 connections flood logins and registrations as fast as the server answers
     them, the round trip of another player's chat line (and ping, when the master answers
     it): p50, p99 and the largest, in milliseconds.
  2. Logins and registrations answered per second during the flood, beside the hashing
     floor (one PBKDF2-HMAC-SHA1 derivation of 10000 rounds, measured here) times the
     number of workers.
  3. The master's resident memory at start, after every 2000 of 10000 connections (one in
     five over WebSocket) that came, entered as guests and left, and after a short rest.
"""

import argparse
import hashlib
import multiprocessing
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time


def string(text):
    data = text.encode()
    return struct.pack("<H", len(data)) + data


def frame(msg_type, payload=b""):
    return struct.pack("<HH", len(payload), msg_type) + payload


def split_frame(data):
    length, msg_type = struct.unpack_from("<HH", data)
    return msg_type, data[4 : 4 + length]


def login(name, password):
    return frame(100, b"\x00" + string(name) + string(password))


def register(name):
    return frame(102, string(name + "@bench") + string(name) + string("pw-" + name))


GUEST = frame(100, b"\x01" + string("") + string(""))


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def connect_all(enet, host, address, count):
    peers = [host.connect(address, 2) for _ in range(count)]
    up = 0
    deadline = time.monotonic() + 30
    while up < count and time.monotonic() < deadline:
        event = host.service(10)
        if event.type == enet.EVENT_TYPE_CONNECT:
            up += 1
    return peers, up


def flooder(port, index, connections, seconds, every, answered):
    """connections peers, each with one request out at a time: logins of its account
    (registered first) with a wrong password, so that each costs a derivation and none
    is admitted; every `every`-th a registration of a new name (0: none)."""
    import enet

    host = enet.Host(None, connections, 2, 0, 0)
    address = enet.Address(b"127.0.0.1", port)
    peers, _ = connect_all(enet, host, address, connections)
    names = {}
    sent = {}
    for i, peer in enumerate(peers):
        names[peer.incomingPeerID] = "f%d_%d" % (index, i)
        peer.send(0, enet.Packet(register(names[peer.incomingPeerID]), enet.PACKET_FLAG_RELIABLE))
        sent[peer.incomingPeerID] = 0
    host.flush()
    end = time.monotonic() + seconds
    count = 0
    while time.monotonic() < end:
        event = host.service(5)
        if event.type != enet.EVENT_TYPE_RECEIVE:
            continue
        count += 1
        peer = event.peer
        key = peer.incomingPeerID
        sent[key] += 1
        if every and sent[key] % every == 0:
            message = register("%s_%d" % (names[key], sent[key]))
        else:
            message = login(names[key], "wrong")
        peer.send(0, enet.Packet(message, enet.PACKET_FLAG_RELIABLE))
    answered.value += count


def round_trips(port, seconds, results):
    try:
        results.put(measure_round_trips(port, seconds))
    except Exception as error:  # the figures say so rather than the script hanging
        sys.stderr.write("round trips failed: %r\n" % error)
        results.put(([], None))


def measure_round_trips(port, seconds):
    import enet

    host = enet.Host(None, 1, 2, 0, 0)
    peers, up = connect_all(enet, host, enet.Address(b"127.0.0.1", port), 1)
    peer = peers[0]

    def ask(message, wanted):
        start = time.perf_counter()
        peer.send(0, enet.Packet(message, enet.PACKET_FLAG_RELIABLE))
        host.flush()
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            event = host.service(1)
            if event.type == enet.EVENT_TYPE_RECEIVE and split_frame(event.packet.data)[0] == wanted:
                return (time.perf_counter() - start) * 1000
        return None

    ask(GUEST, 101)
    chat, ping = [], []
    end = time.monotonic() + seconds
    i = 0
    while time.monotonic() < end:
        rtt = ask(frame(160, string("Lobby") + string("") + string("line %d" % i)), 160)
        if rtt is not None:
            chat.append(rtt)
        if i % 2 == 0 and ping is not None:
            rtt = ask(frame(110), 111)
            if rtt is None and not ping:
                ping = None  # this master does not answer pings yet
            elif rtt is not None:
                ping.append(rtt)
        i += 1
        time.sleep(0.01)
    return chat, ping


def percentiles(values):
    if not values:
        return "no answers"
    values = sorted(values)
    p = lambda q: values[min(len(values) - 1, int(q * len(values)))]
    return "p50 %.2f ms, p99 %.2f ms, max %.2f ms over %d round trips" % (p(0.5), p(0.99), values[-1], len(values))


def hashing_floor(rounds=20, tries=7):
    """Derivations per second on one core: the best of a few tries, so that a busy
    machine does not make the floor look lower than it is."""
    best = 0
    for _ in range(tries):
        start = time.perf_counter()
        for i in range(rounds):
            hashlib.pbkdf2_hmac("sha1", b"correct horse", b"0123456789abcdef", 10000, 20)
        best = max(best, rounds / (time.perf_counter() - start))
    return best


def ws_batch(port, batch):
    import asyncio
    import websockets

    async def one():
        try:
            connection = await asyncio.wait_for(websockets.connect("ws://127.0.0.1:%d/" % port), 10)
            await connection.send(GUEST)
            await asyncio.wait_for(connection.recv(), 10)
            await connection.close()
        except Exception:
            pass

    async def all_of_them():
        await asyncio.gather(*(one() for _ in range(batch)))

    asyncio.run(all_of_them())


def churn(port, pid, total=10000, batch=200):
    """Batches of connections that come, enter as guests and leave; every fifth batch
    over WebSocket, the rest over ENet."""
    import enet

    samples = [(0, resident_kib(pid))]
    address = enet.Address(b"127.0.0.1", port)
    done = 0
    while done < total:
        if (done // batch) % 5 == 4:
            ws_batch(port, batch)
            done += batch
            if done % 2000 == 0:
                samples.append((done, resident_kib(pid)))
            continue
        host = enet.Host(None, batch, 2, 0, 0)
        peers, up = connect_all(enet, host, address, batch)
        for peer in peers:
            peer.send(0, enet.Packet(GUEST, enet.PACKET_FLAG_RELIABLE))
        host.flush()
        answers = 0
        deadline = time.monotonic() + 10
        while answers < up and time.monotonic() < deadline:
            if host.service(5).type == enet.EVENT_TYPE_RECEIVE:
                answers += 1
        for peer in peers:
            peer.disconnect()
        deadline = time.monotonic() + 5
        left = 0
        while left < up and time.monotonic() < deadline:
            if host.service(5).type == enet.EVENT_TYPE_DISCONNECT:
                left += 1
        del host
        done += batch
        if done % 2000 == 0:
            samples.append((done, resident_kib(pid)))
            sys.stderr.write("  %d connections came and went\n" % done)
    time.sleep(3)
    samples.append(("rest", resident_kib(pid)))
    return samples


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("master", help="the trix-master executable")
    parser.add_argument("--workers", type=int, default=2, help="hashWorkers of the master (default 2)")
    parser.add_argument("--seconds", type=float, default=10, help="length of the flood (default 10)")
    parser.add_argument("--registrations", type=int, default=4,
                        help="every Nth request of a flooder is a registration (default 4; 0: logins only)")
    parser.add_argument("--limited", action="store_true",
                        help="limit loopback like any remote address (authRateLimitLoopback), so the flood "
                             "goes as fast as the default per-address limit allows")
    parser.add_argument("--database-url", help="keep the accounts in this PostgreSQL database (empty) "
                        "instead of a SQLite file")
    parser.add_argument("--password-file", help="the database password, as databasePasswordFile")
    parser.add_argument("--connections", type=int, default=4, help="databaseConnections (default 4)")
    parser.add_argument("--no-churn", action="store_true", help="leave out figure 3")
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="trix-hostile-bench-")
    port = free_port()
    config = os.path.join(folder, "master.toml")
    with open(config, "w") as out:
        out.write('guestName = "Guest"\nlogLevel = "Error"\n')
        if args.database_url:
            out.write('databaseUrl = "%s"\ndatabaseConnections = %d\n' % (args.database_url, args.connections))
            if args.password_file:
                out.write('databasePasswordFile = "%s"\n' % os.path.abspath(args.password_file))
        else:
            out.write('databasePath = "accounts.s3db"\n')
        out.write("hashWorkers = %d\n" % args.workers)
        if args.limited:
            out.write("authRateLimitLoopback = true\n")
    master = subprocess.Popen([args.master, "--config", config, "-port", str(port)], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=dict(os.environ, XDG_CONFIG_HOME=folder))
    try:
        time.sleep(1.0)
        print("accounts in %s" % ("PostgreSQL" if args.database_url else "SQLite"))
        print("master %s, %d hash workers, %d flooding connections for %.0f s, %s, %s" %
              (args.master, args.workers, 64, args.seconds,
               "every %d a registration" % args.registrations if args.registrations else "logins only",
               "limited like a remote address" if args.limited else "loopback unlimited"))
        floor = hashing_floor()
        answered = multiprocessing.Value("l", 0)
        results = multiprocessing.Queue()
        flooders = [multiprocessing.Process(target=flooder, args=(port, i, 16, args.seconds, args.registrations, answered))
                    for i in range(4)]
        for f in flooders:
            f.start()
        time.sleep(1.0)  # the flood is on
        probe = multiprocessing.Process(target=round_trips, args=(port, args.seconds - 2, results))
        probe.start()
        chat, ping = results.get(timeout=args.seconds + 30)
        probe.join()
        for f in flooders:
            f.join()
        elapsed = args.seconds
        print("1. chat round trip under the flood: " + percentiles(chat))
        print("   ping round trip under the flood: " + (percentiles(ping) if ping is not None else
                                                        "not answered by this master"))
        rate = answered.value / elapsed
        print("2. logins and registrations answered: %.0f per second; hashing floor %.0f per second x %d "
              "workers = %.0f per second" % (rate, floor, args.workers, floor * args.workers))
        if args.no_churn:
            return
        print("3. resident memory (KiB) as 10000 connections come and go:")
        for when, kib in churn(port, master.pid):
            print("   %-6s %d" % (when, kib))
    finally:
        master.terminate()
        master.wait()


if __name__ == "__main__":
    main()
