"""A rooms client written apart from the C++ code base: it speaks the frame and field forms
on its own, over ENet (python3-enet) or WebSocket (python3-websockets), to a master server
and to the game servers it is sent to, and runs a script of steps.

Usage: rooms_peer.py enet|ws HOST PORT STEP...

Steps (one argument each, words separated by spaces):
  ping N                     the master counts N logged-in players
  list NAMES [inc=K:V,...] [exc=K:V,...]
                             the room list (names joined by '|', '-' for none) with those filters
  create NAME MAX PASSWORD   a new room ('-' for no password); its address is kept
  create-refused NAME MAX    the master answers ZoneServerUnavailable
  join ID PASSWORD RESULT    RESULT: ok (the address is kept), GameFull, GameExpired, InvalidPassword, GameNotFound
  playnow NAME MAX joined|created
                             play now answered by a join or by a new room; the address is kept
  enter USER                 connect to the kept address and tell the game server who we are
  leave                      disconnect from the game server
  refused USER REASON        a new connection to the kept address, as USER ("long:N": N
                             letters), is told REASON (GameFull, GameStarted, NameTooLong)
                             at once and closed
  count NAME N               wait until the room named NAME lists N players
  gone NAME                  wait until no room named NAME is listed
  print                      print "address IP PORT" of the kept address
Exit status 0 when every step passed; otherwise 1 with the reason on stderr.
"""

import asyncio
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "roles", "peers"))
from wire_peer import frame_of as frame, packed, string  # noqa: E402  one encoder for both peers

WAIT_SECONDS = 20.0
JOIN_ERRORS = {"GameFull": 0, "GameExpired": 1, "InvalidPassword": 2, "GameNotFound": 3}
REFUSALS = {"GameFull": 0, "GameStarted": 1, "NameTooLong": 2}


def fail(text):
    sys.stderr.write("rooms_peer: " + text + "\n")
    sys.exit(1)


def properties(pairs):
    return struct.pack("<H", len(pairs)) + b"".join(string(k) + string(v) for k, v in pairs)


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            fail("payload cut short: " + self.data.hex())
        part = self.data[self.pos:self.pos + n]
        self.pos += n
        return part

    def packed(self):
        b = self.take(1)[0]
        if b <= 240:
            v = b
        elif b <= 248:
            v = 240 + (b - 241) * 256 + self.take(1)[0]
        elif b == 249:
            hi, lo = self.take(2)
            v = 2288 + hi * 256 + lo
        elif b == 250:
            v = int.from_bytes(self.take(3), "little")
        elif b == 251:
            v = int.from_bytes(self.take(4), "little")
        else:
            fail("bad packed int prefix %d" % b)
        return v - (1 << 32) if v >= (1 << 31) else v

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def bool(self):
        return self.take(1)[0] == 1

    def string(self):
        (n,) = struct.unpack("<H", self.take(2))
        return self.take(n).decode("utf-8")

    def properties(self):
        (n,) = struct.unpack("<H", self.take(2))
        return [(self.string(), self.string()) for _ in range(n)]


class EnetConnection:
    def __init__(self, host, port):
        import enet

        self.enet = enet
        self.host = enet.Host(None, 1, 2, 0, 0)
        self.peer = self.host.connect(enet.Address(host.encode(), port), 2)
        self.inbox = []
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            if time.monotonic() > deadline:
                fail("no ENet connection to %s:%d" % (host, port))
            event = self.host.service(20)
            if event.type == enet.EVENT_TYPE_CONNECT:
                return
            if event.type == enet.EVENT_TYPE_DISCONNECT:
                fail("ENet connection refused by %s:%d" % (host, port))

    def send(self, data):
        self.peer.send(0, self.enet.Packet(data, self.enet.PACKET_FLAG_RELIABLE))
        self.host.flush()

    def service(self):
        event = self.host.service(10)
        if event.type == self.enet.EVENT_TYPE_RECEIVE:
            self.inbox.append(bytes(event.packet.data))

    def close(self):
        self.peer.disconnect()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            if self.host.service(20).type == self.enet.EVENT_TYPE_DISCONNECT:
                break


class WsConnection:
    def __init__(self, host, port):
        import websockets

        self.loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self.loop)
        self.inbox = []

        async def open_connection():
            return await asyncio.wait_for(websockets.connect("ws://%s:%d/" % (host, port)), WAIT_SECONDS)

        try:
            self.ws = self.loop.run_until_complete(open_connection())
        except Exception as error:  # any failure to connect is the test's failure
            fail("no WebSocket connection to %s:%d: %s" % (host, port, error))

    def send(self, data):
        self.loop.run_until_complete(self.ws.send(data))

    def service(self):
        try:
            data = self.loop.run_until_complete(asyncio.wait_for(self.ws.recv(), 0.01))
            if isinstance(data, bytes):
                self.inbox.append(data)
        except asyncio.TimeoutError:
            pass

    def close(self):
        self.loop.run_until_complete(self.ws.close())


class Session:
    def __init__(self, transport, host, port):
        self.transport = transport
        self.master = self.connect(host, port)
        self.game = None
        self.address = None

    def connect(self, host, port):
        return EnetConnection(host, port) if self.transport == "enet" else WsConnection(host, port)

    def receive(self, wanted_types, what):
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            for i, data in enumerate(self.master.inbox):
                msg_type = struct.unpack_from("<H", data, 2)[0]
                if msg_type in wanted_types:
                    del self.master.inbox[i]
                    return msg_type, Reader(data[4:])
            self.master.service()
            if self.game:
                self.game.service()
        fail("no answer while waiting for " + what)

    def rooms(self, include=(), exclude=()):
        self.master.send(frame(116, properties(include) + properties(exclude)))
        _, r = self.receive({117}, "the room list")
        (n,) = struct.unpack("<H", r.take(2))
        games = []
        for _ in range(n):
            games.append({"id": r.packed(), "ip": r.string(), "port": r.packed(), "name": r.string(),
                          "numPlayers": r.packed(), "maxPlayers": r.packed(), "isPrivate": r.bool(),
                          "properties": r.properties()})
        return games

    def create_answer(self, what):
        _, r = self.receive({119}, what)
        return r.packed(), r.bool(), r.int32(), r.string(), r.packed()

    def step(self, text):
        words = text.split(" ")
        op = words[0]
        if op == "ping":
            self.master.send(frame(110))
            _, r = self.receive({111}, text)
            count = r.packed()
            if count != int(words[1]):
                fail("ping counted %d players, not %s" % (count, words[1]))
        elif op == "list":
            def parse(prefix):
                for w in words[2:]:
                    if w.startswith(prefix):
                        return [tuple(p.split(":", 1)) for p in w[len(prefix):].split(",")]
                return []
            names = [g["name"] for g in self.rooms(parse("inc="), parse("exc="))]
            wanted = [] if words[1] == "-" else words[1].split("|")
            if names != wanted:
                fail("%s: listed %s" % (text, names))
        elif op in ("create", "create-refused"):
            password = words[3] if len(words) > 3 and words[3] != "-" else ""
            self.master.send(frame(118, packed(0) + string(words[1]) + packed(int(words[2])) + string(password) +
                                   properties([])))
            connection_id, success, error, ip, port = self.create_answer(text)
            if op == "create":
                if not success or connection_id != 0 or error != 0:
                    fail("%s: answered success=%s error=%d" % (text, success, error))
                self.address = (ip, port)
            elif success or error != 0:
                fail("%s: answered success=%s error=%d" % (text, success, error))
        elif op == "join":
            self.master.send(frame(122, packed(int(words[1])) + string("" if words[2] == "-" else words[2]) +
                                   string("Py") + packed(2)))
            _, r = self.receive({123}, text)
            success, error, ip, port = r.bool(), r.int32(), r.string(), r.packed()
            r.string()
            if words[3] == "ok":
                if not success:
                    fail("%s: refused with %d" % (text, error))
                self.address = (ip, port)
            elif success or error != JOIN_ERRORS[words[3]]:
                fail("%s: answered success=%s error=%d" % (text, success, error))
        elif op == "playnow":
            self.master.send(frame(124, string(words[1]) + packed(int(words[2])) + properties([])))
            msg_type, r = self.receive({119, 123}, text)
            if msg_type == 123:
                success, _, ip, port = r.bool(), r.int32(), r.string(), r.packed()
                kind = "joined"
            else:
                _, success, _, ip, port = r.packed(), r.bool(), r.int32(), r.string(), r.packed()
                kind = "created"
            if not success or kind != words[3]:
                fail("%s: answered %s, success=%s" % (text, kind, success))
            self.address = (ip, port)
        elif op == "enter":
            if not self.address:
                fail("enter without an address")
            self.game = self.connect(self.address[0], self.address[1])
            self.game.send(frame(150, string(words[1]) + string(words[1] + ",1,")))
        elif op == "refused":
            if not self.address:
                fail("refused without an address")
            user = "x" * int(words[1][5:]) if words[1].startswith("long:") else words[1]
            game = self.connect(self.address[0], self.address[1])
            game.send(frame(150, string(user) + string(user + ",1,")))
            deadline = time.monotonic() + WAIT_SECONDS
            reason = None
            while reason is None:
                if time.monotonic() > deadline:
                    fail("%s: no refusal from the game server" % text[:60])
                game.service()
                for data in game.inbox:
                    if struct.unpack_from("<H", data, 2)[0] == 142:
                        reason = Reader(data[4:]).int32()
            if reason != REFUSALS[words[2]]:
                fail("%s: refused with reason %d" % (text[:60], reason))
            game.close()
        elif op == "leave":
            self.game.close()
            self.game = None
        elif op in ("count", "gone"):
            deadline = time.monotonic() + WAIT_SECONDS
            while True:
                rooms = [g for g in self.rooms() if g["name"] == words[1]]
                if op == "gone" and not rooms:
                    break
                if op == "count" and rooms and rooms[0]["numPlayers"] == int(words[2]):
                    break
                if time.monotonic() > deadline:
                    fail("%s: the list still shows %s" % (text, rooms))
                time.sleep(0.05)
        elif op == "print":
            print("address %s %d" % self.address)
            sys.stdout.flush()
        else:
            fail("unknown step " + text)


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("enet", "ws"):
        fail("usage: rooms_peer.py enet|ws HOST PORT STEP...")
    session = Session(sys.argv[1], sys.argv[2], int(sys.argv[3]))
    for step in sys.argv[4:]:
        session.step(step)
    if session.game:
        session.game.close()
    session.master.close()
    print("ok")


if __name__ == "__main__":
    main()
