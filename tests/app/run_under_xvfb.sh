#!/usr/bin/env bash
# run_under_xvfb.sh WIDTHxHEIGHTxDEPTH program [arguments...]
# Runs one interface test program on an X server of its own. The server
# chooses a free display itself and says which (-displayfd), so programs
# started side by side never pick the same display, as two `xvfb-run -a`
# started at once can; the server goes when the program ends.
set -u
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/kv-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 1 400); do
  grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if ! grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
  echo "run_under_xvfb.sh: the X server did not start:" >&2
  cat "$dir/log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$dir/display")"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit "$status"
