"""Hostile peers for the attack tests, written apart from the C++ code base: each mode runs
one attack on a server and, while it lasts, a well-behaved player who must be served.

Usage: hostile_peer.py MODE HOST PORT KIND [ARGS...]
  KIND is the well-behaved player's server: master (guest entry, then a lobby chat line
  echoed) or game (player information, then a game chat line echoed).
Modes:
  accept-flood N      N idle TCP connections to the WebSocket port, held while the player
                      plays over ENet; then a WebSocket player is served once they are gone
  ws-limit N ALLOWED  N WebSocket connections each ask for guest entry (master) or send
                      player information and chat (game); exactly ALLOWED may be served,
                      the rest closed; once they have left, an ENet player is served
  big-frame NAME      a registration of about 60 KB for NAME over WebSocket (must be closed
                      unanswered) and over ENet (never answered); the player is served
  park-fragments N    N packets begun and never finished by a hand-written ENet peer; the
                      player is served; prints the server's resident memory before and after
                      (needs PID=...)
  half-open N         N ENet connections that never complete their handshake; then the
                      player connects (the server must have dropped them), and is served
  chat-echo N         N guests in the lobby; one says a line whose echo (with the guests'
                      long name) cannot be framed, then a short one: each of the N hears
                      the short one first
  ws-slow-reader N    one WebSocket connection sends N pings and reads nothing; the player
                      is served; prints the server's resident memory before and at the end
                      and whether the server closed the connection (needs PID=...)
  register-stream PREFIX COUNT
                      registers PREFIX0 ... one after the other, printing each answered
                      success at once (the durability test kills the server meanwhile)
Database modes, on the account file with Python's own sqlite3:
  db-add FILE NAME PASSWORD   creates the tables if needed and an account, its password in
                              the stored form (PBKDF2-HMAC-SHA1, 10000 rounds, Base64)
  db-names FILE               every username, one per line
  db-check FILE               the answer of PRAGMA integrity_check
Exit status 0 when the attack failed and the player was served; else 1 with the reason.
"""

import asyncio
import os
import random
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "net", "roles", "peers"))
from wire_peer import frame_of as frame, string  # noqa: E402  one encoder for every peer

WAIT_SECONDS = 20.0


def fail(text):
    sys.stderr.write("hostile_peer: " + text + "\n")
    sys.stderr.flush()
    os._exit(1)


def split_frame(data):
    length, msg_type = struct.unpack_from("<HH", data)
    return msg_type, data[4 : 4 + length]


GUEST_LOGIN = frame(100, b"\x01" + string("") + string(""))


def chat(channel, text):
    return frame(160, string(channel) + string("") + string(text))


# ---- the well-behaved player over ENet (python3-enet)


class EnetPlayer:
    def __init__(self, host, port):
        import enet

        self.enet = enet
        self.client = enet.Host(None, 1, 2, 0, 0)
        self.address = enet.Address(host.encode(), port)
        self.peer = None

    def connect(self, seconds=WAIT_SECONDS):
        """Keeps trying until connected; False after seconds."""
        enet = self.enet
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.peer = self.client.connect(self.address, 2)
            attempt = time.monotonic() + 2.0
            while time.monotonic() < min(attempt, deadline):
                event = self.client.service(50)
                if event.type == enet.EVENT_TYPE_CONNECT:
                    return True
                if event.type == enet.EVENT_TYPE_DISCONNECT:
                    break
            self.peer.reset()
        return False

    def send(self, data):
        self.peer.send(0, self.enet.Packet(data, self.enet.PACKET_FLAG_RELIABLE))
        self.client.flush()

    def receive(self, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            event = self.client.service(50)
            if event.type == self.enet.EVENT_TYPE_RECEIVE:
                return event.packet.data
            if event.type == self.enet.EVENT_TYPE_DISCONNECT:
                return None
        return None


def play(player, kind, rounds=3, what="the player"):
    """The well-behaved player's turns on a connected EnetPlayer."""
    if kind == "master":
        player.send(GUEST_LOGIN)
        answer = player.receive()
        if answer is None or split_frame(answer)[0] != 101 or split_frame(answer)[1][:1] != b"\x01":
            fail("%s got no guest entry (%r)" % (what, answer))
        channel = "Lobby"
    else:
        player.send(frame(150, string("polite") + string("Guest,0,")))
        channel = "Game"
    for i in range(rounds):
        line = "line %d" % i
        player.send(chat(channel, line))
        while True:
            echo = player.receive()
            if echo is None:
                fail("%s's chat line %d was not echoed" % (what, i))
            msg_type, payload = split_frame(echo)
            if msg_type == 160 and payload.endswith(string(line)):
                break


def served_over_enet(host, port, kind, what="the player"):
    player = EnetPlayer(host, port)
    if not player.connect():
        fail("%s could not connect over ENet" % what)
    play(player, kind, what=what)
    player.peer.disconnect_now()


# ---- WebSocket (python3-websockets)


async def ws_connect(host, port, seconds=WAIT_SECONDS):
    import websockets

    deadline = time.monotonic() + seconds
    while True:
        try:
            return await asyncio.wait_for(websockets.connect("ws://%s:%d/" % (host, port), max_size=None), 5)
        except Exception as error:
            if time.monotonic() > deadline:
                fail("no WebSocket connection: %s" % error)
            await asyncio.sleep(0.2)


async def ws_served(host, port, kind):
    connection = await ws_connect(host, port)
    if kind == "master":
        await connection.send(GUEST_LOGIN)
        answer = await asyncio.wait_for(connection.recv(), WAIT_SECONDS)
        if split_frame(answer)[0] != 101:
            fail("the WebSocket player got no guest entry")
    else:
        await connection.send(frame(150, string("web") + string("Guest,0,")))
        await connection.send(chat("Game", "hi"))
        answer = await asyncio.wait_for(connection.recv(), WAIT_SECONDS)
        if split_frame(answer)[0] != 160:
            fail("the WebSocket player's chat was not echoed")
    await connection.close()


# ---- attacks


def accept_flood(host, port, kind, count):
    held = []
    for _ in range(count):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        try:
            s.connect((host, port))
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            continue
        held.append(s)
    time.sleep(0.5)  # let the server run into its descriptor limit
    sys.stdout.write("flooding\n")
    sys.stdout.flush()
    served_over_enet(host, port, kind)
    for s in held:
        s.close()
    asyncio.run(ws_served(host, port, kind))


def ws_limit(host, port, kind, count, allowed):
    async def one(index):
        import websockets

        try:
            connection = await asyncio.wait_for(websockets.connect("ws://%s:%d/" % (host, port)), WAIT_SECONDS)
        except Exception:
            return None, None
        try:
            if kind == "master":
                await connection.send(GUEST_LOGIN)
            else:
                await connection.send(frame(150, string("p%d" % index) + string("Guest,0,")))
                await connection.send(chat("Game", "from %d" % index))
            await asyncio.wait_for(connection.recv(), WAIT_SECONDS)
            return connection, True
        except Exception:
            return connection, False

    async def all_of_them():
        results = await asyncio.gather(*(one(i) for i in range(count)))
        served = sum(1 for _, ok in results if ok)
        closed = sum(1 for _, ok in results if ok is False)
        for connection, _ in results:
            if connection is not None:
                await connection.close()
        return served, closed

    served, closed = asyncio.run(all_of_them())
    if served != allowed or served + closed != count:
        fail("%d of %d WebSocket connections were served and %d closed; the limit is %d" %
             (served, count, closed, allowed))
    served_over_enet(host, port, kind)


def big_frame(host, port, kind, name):
    # About 60 KB in one well-formed frame: a long e-mail and a long password.
    big = frame(102, string(name + "@" + "y" * 30000) + string(name) + string("z" * 30000))

    async def over_ws():
        connection = await ws_connect(host, port)
        await connection.send(big)
        try:
            answer = await asyncio.wait_for(connection.recv(), WAIT_SECONDS)
            fail("the big registration over WebSocket was answered: %r" % answer[:16])
        except asyncio.TimeoutError:
            fail("the connection that sent the big registration stayed open")
        except Exception:
            pass  # closed by the server

    asyncio.run(over_ws())
    attacker = EnetPlayer(host, port)
    if not attacker.connect():
        fail("the attacker could not connect over ENet")
    attacker.send(big)
    served_over_enet(host, port, kind)
    if attacker.receive(1.0) is not None:
        fail("the big registration over ENet was answered")


class RawEnetPeer:
    """Just enough of the ENet protocol to connect and then send commands by hand."""

    def __init__(self, host, port):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.settimeout(0.2)
        self.server = (host, port)
        self.peer_id = 0xFFF
        self.session = 0
        self.start = time.monotonic()

    def now(self):
        return int((time.monotonic() - self.start) * 1000) & 0xFFFF

    def send(self, commands):
        header = struct.pack(">HH", 0x8000 | (self.session << 12) | self.peer_id, self.now())
        self.sock.sendto(header + b"".join(commands), self.server)

    def connect_command(self, connect_id):
        # CONNECT, acknowledged, channel 0xFF, sequence 1; the server picks the sessions.
        return struct.pack(">BBH", 0x80 | 2, 0xFF, 1) + struct.pack(
            ">HBBIIIIIIIIII", 0, 0xFF, 0xFF, 1400, 32768, 2, 0, 0, 5000, 2, 2, connect_id, 0)

    def begin(self):
        self.send([self.connect_command(random.getrandbits(32))])

    def connect(self):
        self.begin()
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            try:
                data, _ = self.sock.recvfrom(4096)
            except socket.timeout:
                continue
            peer_field, sent_time = struct.unpack_from(">HH", data)
            at = 4 if peer_field & 0x8000 else 2
            while at + 4 <= len(data):
                command, channel, sequence = struct.unpack_from(">BBH", data, at)
                number = command & 0x0F
                if number == 3:  # VERIFY_CONNECT
                    outgoing_peer, incoming_session, outgoing_session = struct.unpack_from(">HBB", data, at + 4)
                    self.peer_id = outgoing_peer
                    self.session = outgoing_session & 3
                    ack = struct.pack(">BBH", 1, channel, 0) + struct.pack(">HH", sequence, sent_time)
                    self.send([ack])
                    return True
                size = {1: 8, 2: 48, 3: 44, 4: 8, 5: 4, 10: 12, 11: 16}.get(number)
                if size is None:
                    break
                at += size
        return False

    def park_fragments(self, count):
        """Begins count packets of 1440 bytes, each with only its first byte sent."""
        commands = []
        for sequence in range(1, count + 1):
            commands.append(struct.pack(">BBH", 0x80 | 8, 0, sequence & 0xFFFF) +
                            struct.pack(">HHIIII", sequence & 0xFFFF, 1, 2, 0, 1440, 0) + b"x")
            if len(commands) == 32:
                self.send(commands)
                commands = []
                if sequence % 2048 == 0:
                    time.sleep(0.01)  # the socket's buffer, not the server, is what we do not want to flood
        if commands:
            self.send(commands)


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    fail("no resident size for process %d" % pid)


def park_fragments(host, port, kind, count):
    pid = int(os.environ["PID"])
    before = resident_kib(pid)
    peers = [RawEnetPeer(host, port) for _ in range(2)]
    for peer in peers:
        if not peer.connect():
            fail("the hand-written ENet peer could not connect")
    for peer in peers:
        peer.park_fragments(count)
    served_over_enet(host, port, kind)
    time.sleep(0.5)
    print("resident %d %d" % (before, resident_kib(pid)))


def ws_slow_reader(host, port, kind, count):
    import base64

    pid = int(os.environ["PID"])
    before = resident_kib(pid)
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.connect((host, port))
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET / HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (host, port, key)).encode())
    answer = b""
    while b"\r\n\r\n" not in answer:
        part = sock.recv(1)
        if not part:
            fail("the WebSocket handshake was refused")
        answer += part
    ping = frame(110)
    # A client message, masked with a zero key (the payload as it is).
    one = bytes([0x82, 0x80 | len(ping)]) + b"\x00\x00\x00\x00" + ping
    batch = one * 10000
    closed = False
    sock.settimeout(10)
    for _ in range(max(1, count // 10000)):
        try:
            sock.sendall(batch)
        except (BrokenPipeError, ConnectionResetError, socket.timeout):
            closed = True
            break
    time.sleep(0.5)
    served_over_enet(host, port, kind)
    print("resident %d %d closed %d" % (before, resident_kib(pid), 1 if closed else 0))
    sock.close()


def half_open(host, port, kind, count):
    peers = [RawEnetPeer(host, port) for _ in range(count)]
    for peer in peers:
        peer.begin()  # and never acknowledge the answer
    served_over_enet(host, port, kind, what="the player after %d half-open connections" % count)


def chat_echo(host, port, kind, count):
    players = []
    for i in range(count):
        player = EnetPlayer(host, port)
        if not player.connect():
            fail("guest %d could not connect" % i)
        player.send(GUEST_LOGIN)
        answer = player.receive()
        if answer is None or split_frame(answer)[0] != 101:
            fail("guest %d got no answer" % i)
        players.append(player)
    players[0].send(chat("Lobby", "w" * 1400))
    players[0].send(chat("Lobby", "after"))
    for i, player in enumerate(players):
        heard = player.receive()
        if heard is None or split_frame(heard)[0] != 160 or not split_frame(heard)[1].endswith(string("after")):
            fail("guest %d heard %r before the short line" % (i, heard[:24] if heard else heard))


def register_stream(host, port, kind, prefix, count):
    player = EnetPlayer(host, port)
    if not player.connect():
        fail("no connection")
    for i in range(count):
        name = "%s%d" % (prefix, i)
        player.send(frame(102, string(name + "@x") + string(name) + string("pw-%d" % i)))
        answer = player.receive()
        if answer is None:
            return  # the server is gone
        msg_type, payload = split_frame(answer)
        if msg_type == 103 and payload[:1] == b"\x01":
            sys.stdout.write("registered %s\n" % name)
            sys.stdout.flush()


def database(mode, args):
    import base64
    import hashlib
    import sqlite3

    db = sqlite3.connect(args[0])
    if mode == "db-add":
        db.execute("CREATE TABLE IF NOT EXISTS User (id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE, "
                   "email TEXT NOT NULL UNIQUE, password TEXT NOT NULL)")
        salt = os.urandom(16)
        stored = base64.b64encode(salt + hashlib.pbkdf2_hmac("sha1", args[2].encode(), salt, 10000, 20)).decode()
        db.execute("INSERT INTO User (username, email, password) VALUES (?, ?, ?)", (args[1], "long@x", stored))
        db.commit()
    elif mode == "db-names":
        for (name,) in db.execute("SELECT username FROM User ORDER BY id"):
            print(name)
    elif mode == "db-check":
        print(db.execute("PRAGMA integrity_check").fetchone()[0])
    else:
        fail("unknown mode " + mode)


def main():
    if len(sys.argv) >= 2 and sys.argv[1].startswith("db-"):
        database(sys.argv[1], sys.argv[2:])
        return
    if len(sys.argv) < 5:
        fail("usage: hostile_peer.py MODE HOST PORT KIND [ARGS...]")
    mode, host, port, kind = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    args = sys.argv[5:]
    if mode == "accept-flood":
        accept_flood(host, port, kind, int(args[0]))
    elif mode == "ws-limit":
        ws_limit(host, port, kind, int(args[0]), int(args[1]))
    elif mode == "big-frame":
        big_frame(host, port, kind, args[0])
    elif mode == "park-fragments":
        park_fragments(host, port, kind, int(args[0]))
    elif mode == "ws-slow-reader":
        ws_slow_reader(host, port, kind, int(args[0]))
    elif mode == "half-open":
        half_open(host, port, kind, int(args[0]))
    elif mode == "chat-echo":
        chat_echo(host, port, kind, int(args[0]))
    elif mode == "register-stream":
        register_stream(host, port, kind, args[0], int(args[1]))
        return
    else:
        fail("unknown mode " + mode)
    print("ok")


if __name__ == "__main__":
    main()
