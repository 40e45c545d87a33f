#!/usr/bin/env python3
"""Fails when a folder includes a folder above it in the layer order.

Lower layers never include higher ones. The order, lowest first, and the folders exempt
from it (tests, benchmarks and fuzz targets may include anything) are listed below; a
folder not listed is not checked. Prints file:line for every upward include.
Usage: tools/check-includes.py [ROOT]   (ROOT defaults to the repository of this script)
"""

import os
import re
import subprocess
import sys

# Lowest first. engine/sdl and engine/web are the back ends, above the rest of the platform layer.
LAYERS = [
    "engine",
    "engine/sdl",
    "engine/web",
    "rules",
    "net",
    "services",
    "ai",
    "match",
    "table",
    "presentation",
    "frontend",
    "apps",
]
EXEMPT = ("tests/", "bench/", "fuzz/")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The index of the deepest listed layer that holds path, or None."""
    best = None
    for index, folder in enumerate(LAYERS):
        if path.startswith(folder + "/") and (best is None or len(folder) > len(LAYERS[best])):
            best = index
    return best


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files = subprocess.run(["git", "-C", root, "ls-files", "*.h", "*.cpp"], check=True, capture_output=True,
                           text=True).stdout.split()
    faults = 0
    for path in files:
        if path.startswith(EXEMPT):
            continue
        own = layer_of(path)
        if own is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = layer_of(match.group(1))
                if included is not None and included > own:
                    print(f"{path}:{number}: includes {match.group(1)}, but {LAYERS[included]}/ is above "
                          f"{LAYERS[own]}/ in the layer order")
                    faults += 1
    if faults:
        print(f"check-includes: {faults} upward include(s); move the code down a layer or put an interface "
              "in the lower layer and its implementation above", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
