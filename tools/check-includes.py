#!/usr/bin/env python3
"""Fails when a folder includes a folder it may not use, or the includes go round in a cycle.

Each folder lists the folders it may include (ALLOWED below); a folder may always include
itself. A folder without an entry of its own takes its parent's (net/metrics takes net's),
and a top-level folder without one is not checked. tests/, bench/ and fuzz/ may include
anything. On top of the lists, the includes between folders must form no cycle, and the
includes between files of the tree must form no cycle either.

Prints file:line for every include that is not allowed, and the folders or files of each
cycle.
Usage: tools/check-includes.py [ROOT]   (ROOT defaults to the repository of this script)
"""

import os
import re
import subprocess
import sys

ENGINE = ["engine/core", "engine/scene", "engine/media", "engine/ui"]
NET_BELOW_ROOMS = ["net/wire", "net/http", "net/transport", "net/core", "net/settings"]

# Who may include whom. Keep the graph acyclic: the check fails on any cycle.
ALLOWED = {
    # The platform layer, lowest first; the back ends draw what the rest describes.
    "engine/core": [],
    "engine/scene": ["engine/core"],
    "engine/media": ["engine/core", "engine/scene"],
    "engine/ui": ["engine/core", "engine/scene", "engine/media"],
    "engine/sdl": ENGINE,
    "engine/web": ENGINE,
    "engine": ENGINE,
    # The rules know nothing of scenes; the strong player knows only the rules.
    "rules": ["engine/core"],
    "ai": ["rules", "engine/core"],
    # The framework: bytes, transport, core, settings, rooms, then the facade and the roles.
    "net/wire": ["engine/core"],
    "net/http": ["engine/core"],
    "net/transport": ["net/wire", "net/http", "engine/core"],
    "net/core": ["net/transport", "net/http", "net/wire", "engine/core"],
    "net/settings": ["net/core", "net/transport", "net/http", "net/wire", "engine/core"],
    "net/rooms": NET_BELOW_ROOMS + ["engine/core"],
    "net/client": NET_BELOW_ROOMS + ["net/rooms", "engine/core"],
    "net/roles": NET_BELOW_ROOMS + ["net/rooms", "engine/core"],
    "net": NET_BELOW_ROOMS + ["net/rooms", "net/client", "net/roles", "engine/core"],
    "services/crypto": ["engine/core"],
    "services/database": ["services/crypto", "net/client", "net/wire", "engine/core"],
    "services/admin": ["services/database", "services/crypto", "net/client", "net/wire", "engine/core"],
    "services": ["services/crypto", "services/database", "services/auth", "net", "engine/core"],
    # The match: the framework, the services' client addons and chat, the rules, and the
    # strong player that takes a held seat.
    "match": ["net", "services", "rules", "ai", "engine/core"],
    # The table reaches the match through its interfaces only (match/NetworkInterfaces.h).
    "table": ENGINE + ["rules", "match/NetworkInterfaces.h", "match/MatchRecords.h"],
    "presentation/art": ["engine/core", "engine/media"],
    "presentation": ENGINE + ["rules", "table", "presentation/art"],
    "frontend": ENGINE + ["rules", "table", "presentation", "match", "services", "net"],
    "apps": ["engine", "rules", "ai", "net", "services", "match", "table", "presentation", "frontend", "apps"],
}
EXEMPT = ("tests/", "bench/", "fuzz/")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def key_of(path):
    """The deepest ALLOWED key that holds path (a folder or a file), or None."""
    best = None
    for key in ALLOWED:
        if (path == key or path.startswith(key + "/")) and (best is None or len(key) > len(best)):
            best = key
    return best


def folder_of(path):
    """The folder a file counts in for cycles: its first two levels (engine/core, net/rooms)."""
    parts = path.split("/")
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def allowed(own, included):
    if folder_of(included) == folder_of(own) or included.startswith(folder_of(own) + "/"):
        return True
    rules = ALLOWED[key_of(own)]
    return any(included == rule or included.startswith(rule + "/") for rule in rules)


def find_cycles(graph):
    """The strongly connected components with more than one node (Tarjan)."""
    index, low, stack, on_stack, cycles = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(graph.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return cycles


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files = subprocess.run(["git", "-C", root, "ls-files", "*.h", "*.cpp"], check=True, capture_output=True,
                           text=True).stdout.split()
    tracked = set(files)
    faults = 0
    folders = {}
    headers = {}
    for path in files:
        if path.startswith(EXEMPT):
            continue
        own = key_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                if included in tracked:
                    headers.setdefault(path, set()).add(included)
                if key_of(included) is None and not included.startswith(EXEMPT):
                    continue
                if folder_of(included) != folder_of(path):
                    folders.setdefault(folder_of(path), set()).add(folder_of(included))
                if own is not None and not allowed(path, included):
                    print(f"{path}:{number}: includes {included}, which {own}/ may not use "
                          f"(allowed: {', '.join(ALLOWED[own]) or 'nothing outside itself'})")
                    faults += 1
    for cycle in find_cycles(folders):
        print("folders include each other in a cycle: " + " <-> ".join(cycle))
        faults += 1
    for cycle in find_cycles(headers):
        print("files include each other in a cycle: " + " <-> ".join(cycle))
        faults += 1
    if faults:
        print(f"check-includes: {faults} fault(s); move the code down a layer, or put an interface in the "
              "lower layer and its implementation above (tools/check-includes.py lists who may use whom)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
