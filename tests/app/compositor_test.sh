#!/usr/bin/env bash
# Compositor detection on a real X server: no compositing manager, then
# xcompmgr on screen 0, then the manager gone again.
set -u
probe=$1
tmp=$(mktemp -d)
xvfb_pid=""
comp_pid=""
cleanup() {
  [ -n "$comp_pid" ] && kill "$comp_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Let the server pick a free display and tell us its number.
exec 5>"$tmp/display"
Xvfb -displayfd 5 -screen 0 320x240x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.1
done
display=$(head -n 1 "$tmp/display")
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

# Polls the probe until it reports the expected answer (a manager takes a moment to start or leave).
expect() {
  local want=$1 got=""
  for _ in $(seq 1 100); do
    got=$("$probe" 2>/dev/null)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  echo "expected $want, probe said '$got'"
  return 1
}

expect 0 || exit 1
xcompmgr >/dev/null 2>&1 &
comp_pid=$!
expect 1 || exit 1
kill "$comp_pid"; wait "$comp_pid" 2>/dev/null; comp_pid=""
expect 0 || exit 1
echo "compositor detection ok on $DISPLAY"
