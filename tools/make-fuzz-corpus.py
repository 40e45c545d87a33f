#!/usr/bin/env python3
"""Writes the seed corpus of the wire fuzzer: one well-formed frame per record kind.

Usage: tools/make-fuzz-corpus.py [DIR]   (default fuzz/corpus/wire next to this script)
"""

import os
import struct
import sys

# The field forms come from the independent test peer, so the seeds and that peer cannot drift apart.
sys.dont_write_bytecode = True  # no cache left in the test folder
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "net", "roles", "peers"))
from wire_peer import field, packed  # noqa: E402


def string(text):
    return field("s:" + text)


def boolean(b):
    return field("b:%d" % (1 if b else 0))


def int32(v):
    return field("i:%d" % v)


def array(items):
    return struct.pack("<H", len(items)) + b"".join(items)


def frame(msg_type, payload):
    return struct.pack("<HH", len(payload), msg_type) + payload


SEEDS = {
    "login-guest": frame(100, boolean(True) + string("") + string("")),
    "login-user": frame(100, boolean(False) + string("layla") + string("s3cret!")),
    "login-answer": frame(101, boolean(False) + int32(2) + string("")),
    "registration": frame(102, string("a@b.example") + string("omar") + string("pass word")),
    "registration-answer": frame(103, boolean(True) + int32(0)),
    "zone-registration": frame(112, string("127.0.0.1") + packed(7777)),
    "room-create": frame(118, packed(0) + string("Ann,1,") + packed(4) + string("pw") +
                         array([string("mode") + string("fast")])),
    "room-list": frame(117, array([packed(3) + string("127.0.0.1") + packed(9001) + string("Ann,1,") + packed(1) +
                                   packed(4) + boolean(True) + array([string("mode") + string("fast")])])),
    "room-join-answer": frame(123, boolean(False) + int32(2) + string("") + packed(0) + string("")),
    "room-handover": frame(140, packed(-1) + string("127.0.0.1") + packed(9000) + string("Pre,0,") + packed(4) +
                           string("") + array([])),
    "player-data": frame(150, string("layla") + string("Trix")),
    "public-chat": frame(160, string("lobby") + string("") + string("مرحبا")),
    "private-chat": frame(161, string("lobby") + string("omar") + string("layla") + string("hi")),
    "int-property": frame(170, string("wins") + packed(-1)),
    "string-property": frame(171, string("avatar") + string("3")),
    "int-property-answer": frame(172, packed(67824)),
    "string-property-answer": frame(173, string("7")),
    "error-event": frame(34, int32(-3)),
    "arrays": frame(0, array([string("room") + string("1,")]) + array([packed(2288), packed(300)]) +
                    array([string("x"), string("")])),
    "seat-token": frame(30900, packed(2) + string("0123456789abcdef0123456789abcdef")),
    "match-history": frame(30920, packed(1) + array([packed(2) + packed(1) + packed(4411) + int32(-75) + int32(0) +
                                                     int32(0) + int32(0)]) +
                           packed(1) + packed(1) + array([packed(128 + 32 + 5), packed(16 + 3), packed(64 + 2)])),
    "seat-away": frame(30940, packed(3) + boolean(True)),
    "two-frames": frame(110, b"") + frame(150, string("a") + string("b")),
    "cut-short": frame(100, boolean(False) + string("layla"))[:-2],
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "fuzz", "corpus", "wire")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as seed:
            seed.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
