#!/usr/bin/env bash
# update_handoff.sh APP_1_0_0 APP_2_0_0 UPDATER UPDATE_FEED WORK
set -euo pipefail
app1=$1; app2=$2; updater=$3; tool=$4; work=$5
rm -rf "$work"; mkdir -p "$work"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
server_pid= tampered_pid= foreign_pid=
cleanup() {
  local pid
  for pid in $server_pid $tampered_pid $foreign_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
fail() { echo "update_handoff: $*" >&2; for f in "$work"/*.log "$work"/report*; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done; exit 1; }

# A release of `version` from `binary`, with an unchanged asset so that deltas are smaller.
head -c 1048576 /dev/urandom > "$work/data.bin"
release() {
  local dir=$1 version=$2 binary=$3
  mkdir -p "$dir/assets"
  # Stripped: a sanitizer build's debug information makes the packages hundreds of megabytes,
  # which only slows the packing and the delta down.
  install -s -m 0755 "$binary" "$dir/velmora"
  cp "$work/data.bin" "$dir/assets/data.bin"
  printf '<package><metadata><id>Velmora</id><version>%s</version></metadata></package>\n' "$version" > "$dir/sq.version"
}
# root/current at 1.0.0, root/Update, root/packages with the installed full package: the one
# packed from the same files for the feed (packing the sanitizer build's application takes a
# minute each time).
install_root() {
  local root=$1
  release "$root/current" 1.0.0 "$app1"
  install -m 0755 "$updater" "$root/Update"
  mkdir -p "$root/packages"
  cp "$work/dist/Velmora-1.0.0-full.nupkg" "$root/packages/Velmora-1.0.0-full.nupkg"
}
release "$work/v2" 2.0.0 "$app2"
mkdir -p "$work/dist"
release "$work/v1" 1.0.0 "$app1"
# The two packs are independent, and each takes a minute for the sanitizer build's application.
"$tool" pack --version 1.0.0 --from "$work/v1" --output "$work/dist/Velmora-1.0.0-full.nupkg" &
pack_1=$!
"$tool" pack --version 2.0.0 --from "$work/v2" --output "$work/dist/Velmora-2.0.0-full.nupkg"
wait "$pack_1" || fail "packing 1.0.0 failed"
"$tool" delta --old "$work/dist/Velmora-1.0.0-full.nupkg" --new "$work/dist/Velmora-2.0.0-full.nupkg" \
  --output "$work/dist/Velmora-2.0.0-delta.nupkg"
key=$("$tool" keygen "$work/feed.key")
foreign=$("$tool" keygen "$work/foreign.key")
id=${key%%:*}
printf '## 2.0.0\n\nFaster.\n' > "$work/notes.md"
publish() { # publish FEED KEYFILE
  "$tool" publish --feed "$1" --channel linux --key "$2" --key-id "$id" --minimum 0.1.0 \
    --notes "$work/notes.md" "$work/dist/Velmora-2.0.0-full.nupkg" "$work/dist/Velmora-2.0.0-delta.nupkg"
}
publish "$work/feed" "$work/feed.key"
# The feeds of the refusals below: the same packages altered after signing, and signed by a
# foreign key.
cp -r "$work/feed" "$work/tampered"
tamper() { # the last byte of FILE, inverted
  local size; size=$(stat -c %s "$1")
  python3 -c "import sys; f=open(sys.argv[1],'r+b'); f.seek($size-1); b=f.read(1); f.seek($size-1); f.write(bytes([b[0]^255]))" "$1"
}
tamper "$work/tampered/linux/Velmora-2.0.0-full.nupkg"
tamper "$work/tampered/linux/Velmora-2.0.0-delta.nupkg"
publish "$work/foreign" "$work/foreign.key"
(cd "$work" && exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work" 2> "$work/server.log") &
server_pid=$!
for _ in $(seq 50); do python3 -c "import socket; socket.create_connection(('127.0.0.1',$port))" 2>/dev/null && break; sleep 0.1; done

wait_for() { # wait_for FILE TEXT
  for _ in $(seq 300); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "no '$2' in $1"
}

# Three installs at 1.0.0 run side by side, each on a feed of its own: the update itself, a
# package altered after signing, a foreign signature.
install_root "$work/root"
install_root "$work/root2"
install_root "$work/root3"
export HANDOFF_KEY="$key"
# A refused update: the application exits on its own, the report says why.
(HANDOFF_FEED="http://127.0.0.1:$port/tampered/" HANDOFF_STATE="$work/state2" HANDOFF_REPORT="$work/report2" \
  exec "$work/root2/current/velmora" > "$work/app2.log" 2>&1) &
tampered_pid=$!
(HANDOFF_FEED="http://127.0.0.1:$port/foreign/" HANDOFF_STATE="$work/state3" HANDOFF_REPORT="$work/report3" \
  exec "$work/root3/current/velmora" > "$work/app3.log" 2>&1) &
foreign_pid=$!

# The update itself: through the delta, the updater swaps current/ and starts 2.0.0.
HANDOFF_FEED="http://127.0.0.1:$port/feed/" HANDOFF_STATE="$work/state" HANDOFF_REPORT="$work/report" \
  "$work/root/current/velmora" > "$work/app.log" 2>&1 || fail "1.0.0 exited with an error"
grep -q "staged 2.0.0 Velmora-2.0.0-full.nupkg" "$work/report" || fail "nothing staged"
wait_for "$work/report" "reconciled applied 1.0.0 2.0.0"
wait_for "$work/report" "whats-new 2.0.0"
grep -q "running 2.0.0" "$work/report" || fail "2.0.0 did not run"
cmp -s "$work/root/current/velmora" "$work/v2/velmora" || fail "current/ does not hold 2.0.0"
[ ! -e "$work/root/current.new" ] && [ ! -e "$work/root/current.old" ] || fail "folders left over"
grep -q "GET /feed/linux/Velmora-2.0.0-delta.nupkg" "$work/server.log" || fail "the delta was not served"
if grep -q "GET /feed/linux/Velmora-2.0.0-full.nupkg" "$work/server.log"; then fail "the full package was served"; fi

# A package altered after signing (one byte changed, its size kept) fails at verify; a foreign
# signature at signature; 1.0.0 stays.
wait "$tampered_pid" || true
grep -q "^failed verify" "$work/report2" || fail "a tampered package was not refused at verify"
cmp -s "$work/root2/current/velmora" "$work/v1/velmora" || fail "1.0.0 was replaced"
wait "$foreign_pid" || true
grep -q "^failed signature: no pinned key signed" "$work/report3" || fail "a foreign signature was not refused"
cmp -s "$work/root3/current/velmora" "$work/v1/velmora" || fail "1.0.0 was replaced"
echo "update_handoff: passed"
