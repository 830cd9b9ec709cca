#!/usr/bin/env bash
# Runs the first-run block of the README as a newcomer types it: its commands
# exactly, from a scratch folder that holds the two programs where the block
# looks for them, with a home of its own. The run must end signed in at the
# reference server the block started, and the block must end within the
# first screenful of the README (its first 60 lines).
#
# usage: readme_first_run.sh README VORN_CLI VORN_REFSERVER
set -euo pipefail
readme=$1
cli=$2
refserver=$3
marker='<!-- first-run:'
last_line=60

fail() {
  echo "readme_first_run: $*" >&2
  exit 1
}

# The fenced block after the marker line, and the line its fence closes on.
block=$(awk -v m="$marker" 'index($0, m) == 1 {found = 1; next}
  found && !inside && /^```sh$/ {inside = 1; next}
  inside && /^```$/ {exit}
  inside {print}' "$readme")
[ -n "$block" ] || fail "no block after a line starting with '$marker' in $readme"
closing=$(awk -v m="$marker" 'index($0, m) == 1 {found = 1; next}
  found && /^```sh$/ {inside = 1; next}
  inside && /^```$/ {print NR; exit}' "$readme")
[ "${closing:-0}" -le "$last_line" ] || fail "the first-run block ends on line $closing, past line $last_line"

# The tree the block names; the programs are put there in the scratch folder.
tree=$(sed -n 's/^tree=\([^ ]*\).*/\1/p' <<<"$block" | head -n 1)
[ -n "$tree" ] || fail "the first-run block names no tree (a line tree=...)"

scratch=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/clone/$tree/tools/vorn-cli" "$scratch/clone/$tree/tools/vorn-refserver" "$scratch/home"
ln -s "$(realpath "$cli")" "$scratch/clone/$tree/tools/vorn-cli/vorn-cli"
ln -s "$(realpath "$refserver")" "$scratch/clone/$tree/tools/vorn-refserver/vorn-refserver"
cd "$scratch/clone"
export HOME=$scratch/home
unset XDG_DATA_HOME

# In this shell, so that the server the block started is stopped at the end.
if ! eval "$block" >"$scratch/out" 2>"$scratch/err"; then
  cat "$scratch/out" "$scratch/err" >&2
  fail "the first-run block failed"
fi
cat "$scratch/out"

grep -qx 'status: OK' "$scratch/out" || { cat "$scratch/err" >&2; fail "the run did not end with status OK"; }
[ -n "${https:-}" ] || fail "the block did not read the server's https port"
return_url=$(sed -n 's/^return URL: //p' "$scratch/out")
case "$return_url" in
  "https://127.0.0.1:$https/signed-in"*) ;;
  *) fail "the run did not end on the server's signed-in page: '$return_url'" ;;
esac
# Signed in: the key the run handed back is the one the server gave.
expected=$(curl -s "http://127.0.0.1:$http/control/authkey" |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["authKey"] or "")')
got=$(python3 -c 'import sys, urllib.parse
print(urllib.parse.parse_qs(urllib.parse.urlsplit(sys.argv[1]).query).get("authKey", [""])[0])' "$return_url")
[ -n "$expected" ] && [ "$got" = "$expected" ] || fail "the run's key '$got' is not the server's '$expected'"
echo "readme_first_run: signed in at the reference server, as the README's first run says"
