#!/bin/bash
# Whole online matches per second when many run at once on this machine: MATCHES game
# servers on loopback, four trix-bot processes each at --speed SPEED, and the game
# servers' total CPU time. Ports already in use are skipped, and the game servers are
# ended and waited for at the end, so runs can follow each other.
#
#   bench/match/many-matches.sh build 25 60
set -u
build=${1:?usage: many-matches.sh BUILD_DIR MATCHES SPEED}
matches=${2:-25}
speed=${3:-60}
# Below the ephemeral range, where outgoing connections could hold a game server's port.
base=${BASE_PORT:-22000}
work=$(mktemp -d)
# The game servers are ended and waited for, so a run right after finds their ports free.
trap 'kill "${games[@]}" 2>/dev/null; wait "${games[@]}" 2>/dev/null; rm -rf "$work"' EXIT
games=()
ports=()
bots=()
port=$base
for m in $(seq 1 "$matches"); do
  # A port still held by something else makes the game server end at once (status 1):
  # the next port is tried.
  while :; do
    port=$((port + 1))
    log="$work/game$m.log"
    "$build/apps/trix-game/trix-game" -ip 127.0.0.1 -port "$port" -master-ip 127.0.0.1 -master-port 1 \
      >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      grep -q "Game server started" "$log" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if grep -q "Game server started" "$log"; then
      games+=("$pid")
      ports+=("$port")
      break
    fi
    wait "$pid" 2>/dev/null
    echo "port $port is in use; trying the next" >&2
  done
done
start=$(date +%s.%N)
for m in $(seq 1 "$matches"); do
  for seat in 1 2 3 4; do
    "$build/apps/trix-bot/trix-bot" --game "127.0.0.1:${ports[$((m - 1))]}" --speed "$speed" --think 0.05 \
      --format=jsonl --seed $((m * 10 + seat)) >"$work/bot$m-$seat.out" 2>&1 &
    bots+=($!)
  done
done
failed=0
for pid in "${bots[@]}"; do wait "$pid" || failed=$((failed + 1)); done
end=$(date +%s.%N)
ticks=0
for pid in "${games[@]}"; do ticks=$((ticks + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done
seconds=$(echo "$end - $start" | bc)
# Why bots failed, if any did.
cat "$work"/bot*.out | grep '^trix-bot:' | sed 's/[0-9]\+/N/g' | sort | uniq -c
echo "matches $matches at speed $speed: $failed bots failed, ${seconds} s," \
  "$(echo "scale=3; $matches / $seconds" | bc) matches/s," \
  "game servers' CPU $(echo "scale=2; $ticks / $(getconf CLK_TCK)" | bc) s"
