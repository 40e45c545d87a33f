#!/usr/bin/python3
"""The four bots of one match agree: each played all 20 contracts, every contract line
(contract, chooser, contract type, deal seed, scores) is the same at every table, the
totals too, and the four sat in four different seats.

    agree.py BOT0.out BOT1.out BOT2.out BOT3.out
"""
import json
import sys


def lines(path):
    contracts, totals, seats = [], None, set()
    with open(path) as f:
        for text in f:
            text = text.strip()
            if not text.startswith("{"):
                continue
            record = json.loads(text)
            seats.add(record.pop("seat"))
            if "totals" in record:
                totals = record
            else:
                contracts.append(record)
    return contracts, totals, seats


def main():
    tables = [lines(path) for path in sys.argv[1:]]
    problems = []
    for path, (contracts, totals, seats) in zip(sys.argv[1:], tables):
        if len(contracts) != 20 or totals is None:
            problems.append("%s: %d contracts, %s totals" % (path, len(contracts), "with" if totals else "no"))
        if len(seats) != 1:
            problems.append("%s: changed seat %s" % (path, sorted(seats)))
    first = tables[0]
    for path, table in zip(sys.argv[2:], tables[1:]):
        if table[0] != first[0] or table[1] != first[1]:
            problems.append("%s disagrees with %s" % (path, sys.argv[1]))
    if sorted(s for t in tables for s in t[2]) != [0, 1, 2, 3]:
        problems.append("the seats are not 0 to 3 once each")
    for p in problems:
        print("agree: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
