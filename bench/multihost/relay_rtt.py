#!/usr/bin/python3
"""A move relayed by a game server across a simulated link, against the link itself.
Run by tests/multihost/fleet.sh --bench, which starts the echo and the game server on a
zone host and this probe on the player host.

    relay_rtt.py echo HOST PORT SECONDS      answer UDP datagrams (the link's floor)
    relay_rtt.py probe GAME_HOST GAME_PORT ECHO_HOST ECHO_PORT [MOVES]

The probe measures (1) the round trip of a UDP datagram of a move's size to the echo
and back, and (2) from one seat's move leaving until the three other seats hold it,
through the game server's match addon (four ENet seats on this host, so the move
crosses the link there and back, as the echo does). It prints the median and 90th
percentile of each, and the relay's median minus the link's.
"""

import os
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "net", "roles", "peers"))
from wire_peer import frame_of as frame, packed, string  # noqa: E402  one encoder for every peer

REGISTER_REQUEST, REGISTER_RESPONSE = 30700, 30720
CHOOSE_REQUEST, CHOOSE_RESPONSE = 30740, 30760


def kind_of(data):
    return struct.unpack_from("<H", data, 2)[0] if len(data) >= 4 else -1


def figures(ms):
    ms = sorted(ms)
    return ms[len(ms) // 2], ms[len(ms) * 9 // 10]


def echo(host, port, seconds):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((host, int(port)))
    s.settimeout(0.2)
    end = time.monotonic() + float(seconds)
    while time.monotonic() < end:
        try:
            data, peer = s.recvfrom(2048)
            s.sendto(data, peer)
        except socket.timeout:
            pass


def link_round_trips(host, port, count, size):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.settimeout(1.0)
    out = []
    for i in range(count):
        start = time.monotonic()
        s.sendto(struct.pack("<I", i) + b"m" * (size - 4), (host, int(port)))
        try:
            while True:
                data, _ = s.recvfrom(2048)
                if struct.unpack_from("<I", data)[0] == i:
                    break
        except socket.timeout:
            continue  # lost: not a round trip
        out.append((time.monotonic() - start) * 1000)
        time.sleep(0.01)
    return out


def relay_round_trips(host, port, moves):
    import enet

    client = enet.Host(None, 4, 2, 0, 0)
    address = enet.Address(host.encode(), int(port))
    peers = []
    for seat in range(4):
        peer = client.connect(address, 2)
        while True:
            event = client.service(100)
            if event.type == enet.EVENT_TYPE_CONNECT:
                break
        # One after the other, so peer i holds seat i.
        peer.send(0, enet.Packet(frame(REGISTER_REQUEST, string("p%d" % seat) + packed(-1) + string("0")),
                                 enet.PACKET_FLAG_RELIABLE))
        while True:
            event = client.service(100)
            if event.type == enet.EVENT_TYPE_RECEIVE and kind_of(event.packet.data) == REGISTER_RESPONSE:
                break
        peers.append(peer)
    first, every = [], []
    for m in range(moves):
        start = time.monotonic()
        peers[0].send(0, enet.Packet(frame(CHOOSE_REQUEST, packed(0) + packed(m % 13) + b"\x00"),
                                     enet.PACKET_FLAG_RELIABLE))
        client.flush()
        arrived = 0
        while arrived < 3:
            event = client.service(0)
            if event.type == enet.EVENT_TYPE_RECEIVE and kind_of(event.packet.data) == CHOOSE_RESPONSE:
                arrived += 1
                if arrived == 1:
                    first.append((time.monotonic() - start) * 1000)
        every.append((time.monotonic() - start) * 1000)
        time.sleep(0.01)
    return first, every


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "echo":
        echo(*sys.argv[2:5])
        return 0
    if len(sys.argv) < 6 or sys.argv[1] != "probe":
        print(__doc__)
        return 2
    game_host, game_port, echo_host, echo_port = sys.argv[2:6]
    moves = int(sys.argv[6]) if len(sys.argv) > 6 else 300
    size = len(frame(CHOOSE_REQUEST, packed(0) + packed(12) + b"\x00")) + 12  # with ENet's own header
    link = link_round_trips(echo_host, echo_port, moves, size)
    first, every = relay_round_trips(game_host, game_port, moves)
    lm, l90 = figures(link)
    fm, f90 = figures(first)
    em, e90 = figures(every)
    print("link round trip        median %.2f ms, 90th percentile %.2f ms (%d datagrams)" % (lm, l90, len(link)))
    print("move at the first seat median %.2f ms, 90th percentile %.2f ms (%d moves)" % (fm, f90, len(first)))
    print("move at all three      median %.2f ms, 90th percentile %.2f ms" % (em, e90))
    print("the relay adds         %.2f ms at the median (first seat against the link)" % (fm - lm))
    return 0


if __name__ == "__main__":
    sys.exit(main())
