#!/usr/bin/python3
"""The windowed client's CPU while nothing moves, under Xvfb: at the menu and at the table
waiting for the player, with the software and the default renderer, each beside the floor (a
bare SDL window waiting for events) measured in the same run.

Usage: bench/sdl/client_idle.py build/bench/sdl/client_idle_bench [SECONDS]   (default 60)
"""

import os
import subprocess
import sys
import tempfile


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        display = f.readline().strip()
    if not display:
        xvfb.kill()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + display


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    exe, seconds = sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "60"
    xvfb, display = start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                       XDG_CONFIG_HOME=home)
            for renderer in (["--software"], []):
                for what in ("floor", "menu", "table"):
                    run = subprocess.run([exe, what, *renderer, "--seconds", seconds], env=env, text=True,
                                         stdout=subprocess.PIPE, timeout=float(seconds) * 3 + 120)
                    print(run.stdout.strip() or "%s %s: failed (%d)" % (what, renderer, run.returncode), flush=True)
    finally:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main()
