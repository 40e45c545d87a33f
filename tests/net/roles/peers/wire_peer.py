"""A peer written apart from the C++ code base: it speaks the frame and field forms on its
own, over ENet (python3-enet) or WebSocket (python3-websockets), and runs a script of steps.

Usage: wire_peer.py enet|ws HOST PORT STEP...
       wire_peer.py enet-limit HOST PORT N

Steps (one argument each, fields separated by spaces):
  send TYPE FIELD...     one frame of that type
  raw HEX                these bytes as one packet / message, as they are
  expect TYPE FIELD...   the next frame received must be exactly this
  close                  disconnect
Fields: s:TEXT string, x:N string of N letters 'x', p:N packed int, i:N int32, b:0|1 bool.

enet-limit: N peers connect; one more must stay unconnected while they are all there,
and get in once one of them has left.
Exit status 0 when every step passed; otherwise 1 with the reason on stderr.
"""

import asyncio
import struct
import sys
import time

WAIT_SECONDS = 10.0


def fail(text):
    sys.stderr.write("wire_peer: " + text + "\n")
    sys.exit(1)


def packed(value):
    v = value & 0xFFFFFFFF
    if v <= 240:
        return bytes([v])
    if v <= 2287:
        return bytes([241 + (v - 240) // 256, (v - 240) % 256])
    if v <= 67823:
        return bytes([249, (v - 2288) // 256, (v - 2288) % 256])
    if v <= 16777215:
        return bytes([250]) + v.to_bytes(3, "little")
    return bytes([251]) + v.to_bytes(4, "little")


def string(text):
    data = text.encode("utf-8")
    return struct.pack("<H", len(data)) + data


def frame_of(msg_type, payload=b""):
    return struct.pack("<HH", len(payload), msg_type) + payload


def field(word):
    kind, _, value = word.partition(":")
    if kind == "s":
        return string(value)
    if kind == "x":
        return struct.pack("<H", int(value)) + b"x" * int(value)
    if kind == "p":
        return packed(int(value))
    if kind == "i":
        return struct.pack("<i", int(value))
    if kind == "b":
        return bytes([int(value)])
    fail("unknown field " + word)


def frame(words):
    return frame_of(int(words[0]), b"".join(field(w) for w in words[1:]))


def describe(data):
    if len(data) < 4:
        return "a packet of %d bytes: %s" % (len(data), data.hex())
    length, msg_type = struct.unpack_from("<HH", data)
    return "type %d, length %d, payload %s" % (msg_type, length, data[4:].hex())


def check(received, words):
    wanted = frame(words)
    if received != wanted:
        fail("expected %s, received %s" % (describe(wanted), describe(received)))


def run_enet(host, port, steps):
    import enet

    client = enet.Host(None, 1, 2, 0, 0)
    peer = client.connect(enet.Address(host.encode(), port), 2)
    deadline = time.monotonic() + WAIT_SECONDS
    connected = False
    while not connected:
        if time.monotonic() > deadline:
            fail("no ENet connection to %s:%d" % (host, port))
        event = client.service(50)
        if event.type == enet.EVENT_TYPE_CONNECT:
            connected = True
        elif event.type == enet.EVENT_TYPE_DISCONNECT:
            fail("ENet connection refused by %s:%d" % (host, port))
    for step in steps:
        words = step.split(" ")
        if words[0] == "send":
            peer.send(0, enet.Packet(frame(words[1:]), enet.PACKET_FLAG_RELIABLE))
            client.flush()
        elif words[0] == "raw":
            peer.send(0, enet.Packet(bytes.fromhex(words[1]), enet.PACKET_FLAG_RELIABLE))
            client.flush()
        elif words[0] == "expect":
            deadline = time.monotonic() + WAIT_SECONDS
            while True:
                if time.monotonic() > deadline:
                    fail("nothing received while waiting for: " + step)
                event = client.service(50)
                if event.type == enet.EVENT_TYPE_RECEIVE:
                    check(event.packet.data, words[1:])
                    break
                if event.type == enet.EVENT_TYPE_DISCONNECT:
                    fail("disconnected while waiting for: " + step)
        elif words[0] == "close":
            peer.disconnect()
            deadline = time.monotonic() + WAIT_SECONDS
            while time.monotonic() < deadline:
                if client.service(50).type == enet.EVENT_TYPE_DISCONNECT:
                    break
        else:
            fail("unknown step " + step)


async def ws_steps(host, port, steps):
    import websockets

    try:
        connection = await asyncio.wait_for(websockets.connect("ws://%s:%d/" % (host, port)), WAIT_SECONDS)
    except Exception as error:  # any failure to connect is the test's failure
        fail("no WebSocket connection to %s:%d: %s" % (host, port, error))
    for step in steps:
        words = step.split(" ")
        if words[0] == "send":
            await connection.send(frame(words[1:]))
        elif words[0] == "raw":
            await connection.send(bytes.fromhex(words[1]))
        elif words[0] == "expect":
            try:
                received = await asyncio.wait_for(connection.recv(), WAIT_SECONDS)
            except asyncio.TimeoutError:
                fail("nothing received while waiting for: " + step)
            except Exception as error:
                fail("connection lost while waiting for: %s (%s)" % (step, error))
            if not isinstance(received, bytes):
                fail("a text message arrived instead of a binary frame")
            check(received, words[1:])
        elif words[0] == "close":
            await connection.close()
        else:
            fail("unknown step " + step)
    await connection.close()


def run_enet_limit(host, port, count):
    import enet

    client = enet.Host(None, count + 2, 2, 0, 0)
    address = enet.Address(host.encode(), port)
    peers = [client.connect(address, 2) for _ in range(count)]
    up = set()
    deadline = time.monotonic() + WAIT_SECONDS
    while len(up) < count:
        if time.monotonic() > deadline:
            fail("only %d of %d peers got in" % (len(up), count))
        event = client.service(50)
        if event.type == enet.EVENT_TYPE_CONNECT:
            up.add(event.peer.incomingPeerID)
        elif event.type == enet.EVENT_TYPE_DISCONNECT:
            fail("a peer within the limit was refused")
    extra = client.connect(address, 2)
    # A free slot answers the first connect attempt at once; give it a few resends.
    deadline = time.monotonic() + 1.5
    while time.monotonic() < deadline:
        event = client.service(50)
        if event.type == enet.EVENT_TYPE_CONNECT:
            fail("peer %d got in beyond the limit of %d" % (count + 1, count))
    peers[0].disconnect()
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        if time.monotonic() > deadline:
            fail("the extra peer never got in after a slot was freed")
        event = client.service(50)
        if event.type == enet.EVENT_TYPE_CONNECT and event.peer.incomingPeerID == extra.incomingPeerID:
            break


def main():
    if len(sys.argv) < 4:
        fail("usage: wire_peer.py enet|ws|enet-limit HOST PORT ...")
    mode, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if mode == "enet":
        run_enet(host, port, sys.argv[4:])
    elif mode == "ws":
        asyncio.run(ws_steps(host, port, sys.argv[4:]))
    elif mode == "enet-limit":
        run_enet_limit(host, port, int(sys.argv[4]))
    else:
        fail("unknown mode " + mode)
    print("ok")


if __name__ == "__main__":
    main()
