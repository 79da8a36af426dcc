#!/usr/bin/env bash
# The console's fixed interface, as scripts outside the project use it.
set -u
keys="$1"
fail() { echo "FAIL: $*"; exit 1; }

out=$(printf '12+5==' | "$keys") || fail "exit status $?"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 7 ] || fail "expected 7 lines, got: $out"
sixth=$(printf '%s\n' "$out" | sed -n 6p)
expected='{"key":"=","accepted":true,"beeps":0,"text":"22","cells":[255,255,255,255,255,255,255,255,255,255,2,2],"minus":false,"point":null,"op":"+","error":false,"overflow":false,"copy":"22","memory":"0"}'
[ "$sixth" = "$expected" ] || fail "sixth line: $sixth"
last=$(printf '%s\n' "$out" | tail -n 1)
[ "$last" = '{"journal":["\t12","+\t5","=\t17","+\t(previous value)","=\t22"]}' ] || fail "journal: $last"

out=$(printf '1 2\n+\t=' | "$keys" --digits 3 --zeros 0 --double-clear --auto-clear) || fail "whitespace"
[ "$(printf '%s\n' "$out" | sed -n 4p)" = '{"key":"=","accepted":false,"beeps":1,"text":"12","cells":[255,1,2],"minus":false,"point":null,"op":"+","error":false,"overflow":false,"copy":"12","memory":"0"}' ] \
  || fail "refused key line: $(printf '%s\n' "$out" | sed -n 4p)"

# memory in every line; V pastes the text of --paste
out=$(printf '5P2QR*2=' | "$keys") || fail "memory"
[ "$(printf '%s\n' "$out" | sed -n 8p)" = '{"key":"=","accepted":true,"beeps":0,"text":"6","cells":[255,255,255,255,255,255,255,255,255,255,255,6],"minus":false,"point":null,"op":"*","error":false,"overflow":false,"copy":"6","memory":"3"}' ] \
  || fail "memory line: $(printf '%s\n' "$out" | sed -n 8p)"
out=$(printf 'V+1=' | "$keys" --paste ' -12,345.5 ') || fail "paste"
printf '%s\n' "$out" | head -n 1 | grep -q '"accepted":true,"beeps":0,"text":"-12345.5"' || fail "paste: $out"
printf '%s\n' "$out" | sed -n 4p | grep -q '"text":"-12344.5"' || fail "paste then keys: $out"
out=$(printf '9V' | "$keys" --paste 1e5) || fail "refused paste"
printf '%s\n' "$out" | sed -n 2p | grep -q '"accepted":false,"beeps":1,"text":"9"' || fail "refused paste: $out"

# invalid input: nothing on stdout, a message on stderr, exit 2
for bad in "12x" "1;2" "1V"; do
  so=$(printf '%s' "$bad" | "$keys" 2>/tmp/vk_err.$$); rc=$?
  [ $rc -eq 2 ] || fail "token '$bad' exit $rc"
  [ -z "$so" ] || fail "token '$bad' printed: $so"
  [ -s /tmp/vk_err.$$ ] || fail "token '$bad' gave no message"
done
# digit counts the engine would quietly replace by 12 are refused
for args in "--digits 0" "--digits 24" "--digits 40" "--digits x" "--zeros -1" "--bogus" "--paste"; do
  so=$(printf '1' | "$keys" $args 2>/dev/null); rc=$?
  [ $rc -eq 2 ] && [ -z "$so" ] || fail "arguments '$args' exit $rc"
done
out=$(printf '1' | "$keys" --digits 23) || fail "--digits 23"
cells=$(printf '%s\n' "$out" | head -n 1 | sed 's/.*"cells":\[\([^]]*\)\].*/\1/')
[ "$cells" = "$(printf '255,%.0s' $(seq 22))1" ] || fail "23 digits: $out"
rm -f /tmp/vk_err.$$
echo ok
