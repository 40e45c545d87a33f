"""A seat played by a peer written apart from the C++ code base (over ENet, with the frame and
field forms of the wire peer): it registers, waits for the match, sends a move out of turn and
an illegal one, and leaves, so the game server's computer takes its seat.

Usage: foreign_seat.py HOST PORT
Prints "seat N" and then each bad move it sent ("out-of-turn ...", "illegal ..."); exit 0 when
it could send both, 1 with the reason on stderr otherwise.
"""

import os
import struct
import sys
import time

sys.dont_write_bytecode = True  # no cache left in the test folder
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net", "roles", "peers"))
from wire_peer import fail, field, frame_of, packed, string  # noqa: E402

REGISTER, REGISTERED, READY = 30700, 30720, 30730
CARD, KINGDOM, KINGDOM_RELAYED = 30740, 30820, 30840
PLAYER_DATA = 150
PASS = -10
TRIX, LATCHES = 3, 2


def main():
    import enet

    host, port = sys.argv[1], int(sys.argv[2])
    client = enet.Host(None, 1, 2, 0, 0)
    peer = client.connect(enet.Address(host.encode(), port), 2)

    def send(msg_type, payload):
        peer.send(0, enet.Packet(frame_of(msg_type, payload), enet.PACKET_FLAG_RELIABLE))
        client.flush()

    def card(seat, position, is_pass):
        send(CARD, packed(seat) + packed(position) + field("b:%d" % (1 if is_pass else 0)))

    def receive(wanted, seconds):
        """The payload of the next frame of a wanted type, or None after seconds."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            event = client.service(50)
            if event.type == enet.EVENT_TYPE_DISCONNECT:
                fail("the game server closed the connection")
            if event.type == enet.EVENT_TYPE_RECEIVE:
                data = event.packet.data
                length, msg_type = struct.unpack_from("<HH", data)
                if msg_type in wanted:
                    return msg_type, data[4:4 + length]
        return None

    deadline = time.monotonic() + 10
    while peer.state != enet.PEER_STATE_CONNECTED:
        if time.monotonic() > deadline:
            fail("no ENet connection to %s:%d" % (host, port))
        client.service(50)
    send(PLAYER_DATA, string("Foreign") + string("Foreign,2,"))
    send(REGISTER, string("Foreign") + packed(-1) + string("2"))
    got = receive((REGISTERED,), 20)
    if got is None:
        fail("no seat")
    payload = got[1]
    image_length = struct.unpack_from("<H", payload)[0]
    name_length = struct.unpack_from("<H", payload, 2 + image_length)[0]
    seat = payload[4 + image_length + name_length]
    print("seat %d" % seat, flush=True)
    if receive((READY,), 60) is None:
        fail("the match did not start")
    relayed = receive((KINGDOM_RELAYED,), 3)
    if relayed is None:
        # This seat chooses: a contract, then a pass, which no trick contract allows.
        card(seat, 0, False)
        print("out-of-turn card before the contract", flush=True)
        send(KINGDOM, packed(seat) + packed(LATCHES))
        card(seat, PASS, True)
        print("illegal pass in Latches", flush=True)
    else:
        kingdom = relayed[1][1]
        # The chooser leads: a card from this seat now is out of turn.
        card(seat, 0, False)
        print("out-of-turn card", flush=True)
        card(seat, PASS, True)
        print("illegal pass" if kingdom != TRIX else "out-of-turn pass", flush=True)
    receive((), 0.5)
    peer.disconnect()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        if client.service(50).type == enet.EVENT_TYPE_DISCONNECT:
            break
    return 0


if __name__ == "__main__":
    sys.exit(main())
