#!/usr/bin/env bash
# The fleet on several hosts of a simulated network, all on this machine: four network
# namespaces (the master with its PostgreSQL server, two zone hosts, a player host),
# each joined to one switch through its own link with delay and jitter (vde2's
# vde_switch and wirefilter) and loss (nftables in the host). Then:
#   1. eight bots on the player host play two matches, one on each zone host, and the
#      four tables of each match agree on every contract;
#   2. a zone host is cut off mid-match: its rooms leave the master's list, its players
#      are told, the match on the other zone host goes on to its end;
#   3. the master host is cut off and comes back: the zones and rooms register again.
# Everything it makes (namespaces, switches, processes, files) is removed at the end,
# also when a step fails. It needs root for the namespaces.
#
#   tests/multihost/fleet.sh BUILD_DIR [--delay MS] [--jitter MS] [--loss PERCENT] [--bench]
#
# --delay and --jitter are each link's one-way figures (default 20 and 5: a round trip
# of 40 ms +- 10 ms over one link); --loss is the share of packets each host drops on
# arrival (default 2). --bench only measures the relay against the links (no steps).
# Exit status: 0 every step held, 1 a step failed (the reason is printed), 77 skipped
# (not root and not under CI).
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }

build=""
delay=20
jitter=5
loss=2
bench=false
while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h) usage; exit 0 ;;
    --delay) delay=$2; shift 2 ;;
    --jitter) jitter=$2; shift 2 ;;
    --loss) loss=$2; shift 2 ;;
    --bench) bench=true; shift ;;
    *) build=$1; shift ;;
  esac
done
[ -n "$build" ] || { usage >&2; exit 2; }
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "$(id -u)" != 0 ]; then
  if [ -n "${CI:-}" ]; then echo "fleet: needs root for network namespaces, and CI runs as root" >&2; exit 1; fi
  echo "fleet: skipped: network namespaces need root; run it as root: sudo $0 $build"
  exit 77
fi
for tool in ip nft vde_switch wirefilter runuser; do
  command -v "$tool" >/dev/null || { echo "fleet: $tool is missing (./trix test installs iproute2, nftables, vde2)" >&2; exit 1; }
done
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$pgbin/postgres" ] || { echo "fleet: no PostgreSQL server programs (Debian's postgresql)" >&2; exit 1; }
for exe in trix-master trix-zone trix-game trix-bot; do
  [ -x "$build/apps/$exe/$exe" ] || { echo "fleet: $build/apps/$exe/$exe is not built" >&2; exit 1; }
done

dir=$(mktemp -d /tmp/trix-fleet-XXXXXX)
chmod 755 "$dir"
tag="tf$$"
hosts=(m z1 z2 p)
declare -A address=([m]=10.77.0.1 [z1]=10.77.0.11 [z2]=10.77.0.12 [p]=10.77.0.21)
ns() { echo "$tag-$1"; }
in_host() { local h=$1; shift; ip netns exec "$(ns "$h")" "$@"; }
say() { echo "fleet: $*"; }
fail() { echo "fleet: FAILED: $*" >&2; exit 1; }

cleanup() {
  set +e
  for pidfile in "$dir"/*.pid; do [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null; done
  jobs -p | xargs -r kill 2>/dev/null
  # Whatever still runs in a host, the game servers the zones started included.
  for h in "${hosts[@]}"; do ip netns pids "$(ns "$h")" 2>/dev/null | xargs -r kill 2>/dev/null; done
  if [ -f "$dir/pg/data/postmaster.pid" ]; then kill -INT "$(head -1 "$dir/pg/data/postmaster.pid")" 2>/dev/null; fi
  sleep 1
  jobs -p | xargs -r kill -9 2>/dev/null
  for h in "${hosts[@]}"; do ip netns pids "$(ns "$h")" 2>/dev/null | xargs -r kill -9 2>/dev/null; done
  wait 2>/dev/null
  for h in "${hosts[@]}"; do ip netns del "$(ns "$h")" 2>/dev/null; done
  if [ "${keep:-}" = 1 ]; then echo "fleet: files kept in $dir"; else rm -rf "$dir"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Waits up to $1 seconds for the shell condition $2 to hold (evaluated anew each time).
wait_for() {
  local seconds=$1 condition=$2
  local end=$((SECONDS + seconds))
  until eval "$condition"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# --- the network ----------------------------------------------------------------------
say "building hosts ${hosts[*]} (links: ${delay} ms +- ${jitter} ms each way, ${loss} % loss)"
vde_switch -sock "$dir/hub" -daemon -pidfile "$dir/hub.pid"
for h in "${hosts[@]}"; do
  ip netns add "$(ns "$h")"
  in_host "$h" ip link set lo up
  in_host "$h" vde_switch -sock "$dir/$h.sw" -tap eth0 -daemon -pidfile "$dir/$h-switch.pid"
  wait_for 5 'in_host "$h" ip link show eth0 >/dev/null 2>&1' || fail "no tap device in host $h"
  in_host "$h" ip addr add "${address[$h]}/24" dev eth0
  in_host "$h" ip link set eth0 up
  wirefilter -v "$dir/hub:$dir/$h.sw" -d "$delay+$jitter" --daemon --pidfile "$dir/$h-link.pid"
  in_host "$h" nft -f - <<NFT
table inet link {
  chain input {
    type filter hook input priority 0;
    iifname "eth0" numgen random mod 100 < $loss drop
  }
}
NFT
done

# Cuts a host off the network (both directions) and lets it back.
partition() {
  in_host "$1" nft -f - <<'NFT'
table inet cut {
  chain input { type filter hook input priority -10; iifname "eth0" drop; }
  chain output { type filter hook output priority -10; oifname "eth0" drop; }
}
NFT
}
reconnect() { in_host "$1" nft delete table inet cut; }

# --- relay bench: the link's own round trip against a move relayed by a game server -----
if $bench; then
  say "relay bench across zone host 1's link and the player host's"
  (exec ip netns exec "$(ns z1)" /usr/bin/python3 "$here/../../bench/multihost/relay_rtt.py" echo "${address[z1]}" 9200 120) &
  (cd "$dir" && exec ip netns exec "$(ns z1)" "$build/apps/trix-game/trix-game" -ip "${address[z1]}" -port 9100 \
    -master-ip "${address[m]}" -master-port 8000 >"$dir/bench-game.out" 2>&1) &
  sleep 1
  in_host p /usr/bin/python3 "$here/../../bench/multihost/relay_rtt.py" probe "${address[z1]}" 9100 "${address[z1]}" 9200
  exit $?
fi

# --- the master host: PostgreSQL and the master ------------------------------------------
mkdir -p "$dir/pg"
echo "fleet-db-pw-$$" >"$dir/pg/password"
chown -R nobody: "$dir/pg"
runuser -u nobody -- "$pgbin/initdb" -D "$dir/pg/data" -U trix --auth=scram-sha-256 \
  --pwfile="$dir/pg/password" -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 || fail "initdb, see $dir/initdb.log"
in_host m runuser -u nobody -- "$pgbin/postgres" -D "$dir/pg/data" -h 127.0.0.1 -k "$dir/pg" -p 5432 \
  -c fsync=off >"$dir/postgres.log" 2>&1 &
wait_for 30 'test -S "$dir/pg/.s.PGSQL.5432"' || fail "postgres did not start, see $dir/postgres.log"
sleep 0.5

secret="fleet-registration-$$-$RANDOM"
cat >"$dir/master.toml" <<TOML
ip = "${address[m]}"
port = 8000
guestName = "Guest"
gameServerRegistrationId = "$secret"
allowedZoneAddresses = ["${address[z1]}", "${address[z2]}"]
databaseUrl = "postgresql://trix@127.0.0.1:5432/postgres"
databasePasswordFile = "pg/password"
logLevel = "Verbose"
logPath = "master.log"
TOML
cat >"$dir/game.toml" <<TOML
closeWhenEmpty = false
masterRetrySeconds = 0.5
masterRetryMaxSeconds = 2
gameServerRegistrationId = "$secret"
allowedZoneAddresses = ["loopback", "${address[z1]}", "${address[z2]}"]
logLevel = "Verbose"
logPath = "game.log"
TOML
for z in z1 z2; do
  mkdir -p "$dir/$z"
  sed "s|logPath = \"game.log\"|logPath = \"$dir/$z/game.log\"|" "$dir/game.toml" >"$dir/$z/game.toml"
  cat >"$dir/$z/zone.toml" <<TOML
zoneServerIp = "${address[$z]}"
zoneServerPort = 9000
masterServerIp = "${address[m]}"
masterServerPort = 8000
gameServerBinaryPath = "$build/apps/trix-game/trix-game"
spawnGameServersInBatchMode = true
gameServerConfig = "game.toml"
maxGameServers = 10
numPreSpawnedGameServers = 2
defaultGameName = "$z,"
defaultGameMaxPlayers = 4
masterRetrySeconds = 0.5
masterRetryMaxSeconds = 2
allowedMasterAddresses = ["${address[m]}"]
allowedGameServerAddresses = ["loopback", "${address[$z]}"]
logLevel = "Verbose"
logPath = "zone.log"
TOML
done

say "starting the master (accounts in PostgreSQL) and two zones of two rooms each"
(cd "$dir" && exec ip netns exec "$(ns m)" "$build/apps/trix-master/trix-master" --config master.toml >"$dir/master.out" 2>&1) &
echo $! >"$dir/master.pid"
wait_for 30 'grep -q "Master server started" "$dir/master.out" 2>/dev/null' || fail "the master did not start: $(cat "$dir/master.out")"
for z in z1 z2; do
  (cd "$dir/$z" && exec ip netns exec "$(ns "$z")" "$build/apps/trix-zone/trix-zone" --config zone.toml >zone.out 2>&1) &
  echo $! >"$dir/$z.pid"
done

count() { grep -c "$1" "$dir/master.log" 2>/dev/null || true; }
# Room ids registered from a zone address, in order.
rooms_of() { grep -o "Registered game server (id = [0-9]*) with IP address = $1 " "$dir/master.log" | grep -o "id = [0-9]*" | cut -d' ' -f3; }
wait_for 60 'test "$(count '\''Registered game server'\'')" -ge 4' || fail "four rooms did not register: $(grep -a Regist "$dir/master.log")"
wait_for 30 'test "$(count "Registered zone server")" -eq 2' || fail "two zones did not register"
mapfile -t z1rooms < <(rooms_of "${address[z1]}")
mapfile -t z2rooms < <(rooms_of "${address[z2]}")
[ ${#z1rooms[@]} -eq 2 ] && [ ${#z2rooms[@]} -eq 2 ] || fail "each zone should hold two rooms"
say "rooms: ${z1rooms[*]} on zone host 1, ${z2rooms[*]} on zone host 2"

# Four bots into room $1, outputs named $2-0 .. $2-3.
start_match() {
  local room=$1 name=$2
  for i in 0 1 2 3; do
    (exec ip netns exec "$(ns p)" "$build/apps/trix-bot/trix-bot" --master "${address[m]}:8000" --room "$room" \
      --name "$name$i" --avatar "$i" --speed 40 --think 0.1 --format=jsonl --seed "$i" \
      >"$dir/$name-$i.out" 2>"$dir/$name-$i.err") &
    echo $! >"$dir/$name-$i.bot"
  done
}
# Waits for the four bots of a match; their exit statuses in $dir/$name-N.status.
finish_match() {
  local name=$1
  for i in 0 1 2 3; do
    local status=0
    wait "$(cat "$dir/$name-$i.bot")" || status=$?
    echo "$status" >"$dir/$name-$i.status"
  done
}
agree() { /usr/bin/python3 "$here/agree.py" "$dir/$1-0.out" "$dir/$1-1.out" "$dir/$1-2.out" "$dir/$1-3.out"; }
contracts() { grep -c '"contract"' "$dir/$1-0.out" 2>/dev/null || true; }

# --- 1. two matches across the hosts --------------------------------------------------
say "1. eight bots play two matches, one on each zone host"
start_match "${z1rooms[0]}" a
sleep 1
start_match "${z2rooms[0]}" b
finish_match a
finish_match b
for m in a b; do
  for i in 0 1 2 3; do
    [ "$(cat "$dir/$m-$i.status")" = 0 ] || fail "bot $m$i exited $(cat "$dir/$m-$i.status"): $(cat "$dir/$m-$i.err")"
  done
  agree "$m" || fail "the tables of match $m disagree"
done
say "1. both matches played to the end; the four tables of each agree on all 20 contracts"

# --- 2. a zone host cut off mid-match -------------------------------------------------
say "2. two more matches; zone host 1 is cut off mid-match"
unregistered_before=$(count "Unregistered game server")
start_match "${z1rooms[1]}" c
sleep 1
start_match "${z2rooms[1]}" d
wait_for 120 'test "$(contracts c)" -ge 2' || fail "match c did not get going"
partition z1
say "2. zone host 1 cut off after $(contracts c) contracts of its match"
finish_match c
for i in 0 1 2 3; do
  [ "$(cat "$dir/c-$i.status")" = 1 ] || fail "bot c$i on the lost zone host exited $(cat "$dir/c-$i.status"), not 1"
  grep -q "the connection to the game server was lost" "$dir/c-$i.err" || fail "bot c$i was not told: $(cat "$dir/c-$i.err")"
done
for room in "${z1rooms[@]}"; do
  wait_for 60 'grep -q "Unregistered game server (id = $room) " "$dir/master.log"' ||
    fail "room $room of the lost zone host is still in the master's list"
done
grep -q "Unregistered zone server with IP address = ${address[z1]} " "$dir/master.log" ||
  wait_for 60 'grep -q "Unregistered zone server with IP address = ${address[z1]} " "$dir/master.log"' ||
  fail "the lost zone is still registered"
finish_match d
for i in 0 1 2 3; do
  [ "$(cat "$dir/d-$i.status")" = 0 ] || fail "bot d$i on the other zone host exited $(cat "$dir/d-$i.status"): $(cat "$dir/d-$i.err")"
done
agree d || fail "the tables of match d disagree"
say "2. the lost zone's rooms left the list and its players were told; the other match played to its end"
zones_before=$(count "Registered zone server")
reconnect z1
wait_for 60 'test "$(count '\''Registered zone server'\'')" -gt "$zones_before"' || fail "zone host 1 did not register again"

# --- 3. the master host cut off and back ----------------------------------------------
say "3. the master host is cut off and comes back"
wait_for 60 'test "$(count '\''Registered game server'\'')" -ge 6' || fail "the rooms of zone host 1 did not register again"
zones_before=$(count "Registered zone server")
rooms_before=$(count "Registered game server")
partition m
# Every peer of the master times out on its side too.
wait_for 90 'test "$(count '\''Unregistered zone server'\'')" -ge 3' || fail "the master did not notice the zones leave"
sleep 3
reconnect m
wait_for 90 'test "$(count '\''Registered zone server'\'')" -ge $((zones_before + 2))' ||
  fail "the zones did not register again: $(grep -a 'zone server' "$dir/master.log")"
wait_for 90 'test "$(count '\''Registered game server'\'')" -ge $((rooms_before + 4))' ||
  fail "the rooms did not register again: $(grep -a 'game server' "$dir/master.log")"
say "3. both zones and all four rooms registered again"
say "every step held"
