#!/usr/bin/env bash
# The archive tool's fixed interface, as scripts outside the project use it.
set -u
brsc="$1"
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

head -c 5000 /dev/urandom > pic.bin
printf 'hello' > hello.txt
printf 'NAMEDATA' > name.bin
cat > m.txt <<'M'
# a comment
type ClcI
entry 1000 3 hello.txt
type Skin
entry 1 2 pic.bin
sub NAME text Blue skin
sub XTRA hex 00ff10 4
entry 0x10 0 -
tail aabbcc
type CCGf
entry 7 1 pic.bin
sub NAME file name.bin
M

expected=$(printf 'ClcI\t1000\t5\t3\t-\nSkin\t1\t5000\t2\tNAME,XTRA\nSkin\t16\t0\t0\t-\nCCGf\t7\t5000\t1\tNAME')
for opts in "" "--key-seed 123456 --layout 5" "--key-seed 0x7fffffff --append-to pic.bin"; do
  # shellcheck disable=SC2086
  "$brsc" pack m.txt out.brsc $opts || fail "pack $opts"
  out=$("$brsc" list out.brsc) || fail "list $opts"
  [ "$out" = "$expected" ] || fail "list $opts: $out"
  "$brsc" cat out.brsc Skin 1 | cmp -s - pic.bin || fail "cat Skin 1 $opts"
  "$brsc" cat out.brsc CCGf 7 | cmp -s - pic.bin || fail "cat CCGf 7 $opts"
  [ "$("$brsc" cat out.brsc ClcI 1000)" = hello ] || fail "cat ClcI $opts"
  [ "$("$brsc" cat out.brsc Skin 16 | wc -c)" -eq 0 ] || fail "empty entry $opts"
  "$brsc" subchunk out.brsc Skin 1 NAME | cmp -s - <(printf 'Blue skin\0') || fail "subchunk text $opts"
  "$brsc" subchunk out.brsc Skin 1 XTRA | cmp -s - <(printf '\0\377\020') || fail "subchunk hex $opts"
  [ "$("$brsc" subchunk out.brsc CCGf 7 NAME)" = NAMEDATA ] || fail "subchunk file $opts"
done
# Appended behind another file: the archive bytes stay readable and the prefix is intact.
[ "$(head -c 5000 out.brsc | cmp -s - pic.bin && echo same)" = same ] || fail "prefix changed"

# Refusals: meaning and then status on stderr, exit 1, nothing on stdout.
"$brsc" pack m.txt plain.brsc --no-check-word --append-to hello.txt || fail "pack without check word"
out=$("$brsc" list plain.brsc 2>err.txt); code=$?
[ $code -eq 1 ] && [ -z "$out" ] || fail "appended archive without check word: exit $code"
grep -q ': not a valid archive (status 5)$' err.txt || fail "stderr: $(cat err.txt)"
"$brsc" list missing.brsc 2>err.txt; [ $? -eq 1 ] || fail "missing archive exit"
grep -q ': the archive file does not exist (status 4)$' err.txt || fail "stderr: $(cat err.txt)"
"$brsc" cat out.brsc Skin 99 > /dev/null 2>&1 && fail "absent entry"
"$brsc" subchunk out.brsc Skin 16 NAME > /dev/null 2>err.txt && fail "absent sub-chunk"
grep -q 'no such sub-chunk (status 18)$' err.txt || fail "stderr: $(cat err.txt)"
printf 'type Skin\nentry 1 4 -\n' > badmode.txt
"$brsc" pack badmode.txt x.brsc 2>err.txt && fail "mode 4 accepted"
grep -q 'badmode.txt:2:' err.txt || fail "manifest error without line: $(cat err.txt)"
# Usage: asked for, on stdout with exit 0; a wrong command named, exit 2.
for help in --help -h help; do
  out=$("$brsc" $help 2>err.txt) || fail "$help exit $?"
  printf '%s\n' "$out" | grep -q '^usage: brsc list ARCHIVE$' || fail "$help printed: $out"
  [ -s err.txt ] && fail "$help wrote on stderr: $(cat err.txt)"
done
"$brsc" bogus 2>err.txt; [ $? -eq 2 ] || fail "usage exit"
grep -q '^brsc: unknown command: bogus$' err.txt || fail "unknown command: $(cat err.txt)"
grep -q '^usage:' err.txt || fail "unknown command without usage: $(cat err.txt)"
"$brsc" list 2>err.txt; [ $? -eq 2 ] || fail "list without archive exit"
grep -q 'unknown command' err.txt && fail "a known command called unknown: $(cat err.txt)"
echo "brsc tool: all checks passed"
