#!/usr/bin/env bash
# End-to-end test of the desktop window: start the program on a real X display, take window
# screenshots before and after Space, step to the nodes mode, and end it with Escape.
#
#   window_test.sh QUORVANE SAMPLE.3ds [XWD_CHECK]
#
# With QUORVANE_UPDATE_SCREENSHOT=1 the nodes-mode shot also replaces docs/screenshot.png.
set -euo pipefail

quorvane=$(realpath "$1")
sample=$(realpath "$2")
checker=$(realpath "${3:-$(dirname "$quorvane")/xwd_check}")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
timeout_seconds=60

for tool in xdotool xwd; do
  if ! command -v "$tool" >/dev/null; then
    echo "window_test: $tool is not installed (tools/install-deps.sh installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
program=""
xvfb=""
cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window_test: $*" >&2
  exit 1
}

# A display of our own only when none is given.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  export DISPLAY=":$n"
fi

# Saved objects, if any, go to the scratch folder rather than the build tree.
cd "$work"
"$quorvane" "$sample" >"$work/program.log" 2>&1 &
program=$!

running() {
  kill -0 "$program" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended early"; }
}

window=""
until=$((SECONDS + timeout_seconds))
while [ -z "$window" ]; do
  running
  [ "$SECONDS" -lt "$until" ] || fail "no window titled \"Quorvane SSE3\""
  # By process too: tests running alongside may open windows of the same title.
  window=$(xdotool search --all --pid "$program" --name '^Quorvane SSE3$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] || sleep 0.2
done

shot() { xwd -silent -id "$window" >"$1"; }

# Takes shots until the check holds; on time-out the last failure is shown.
until_shot_passes() {  # FILE WHAT CHECK...
  local file=$1 what=$2
  shift 2
  local until=$((SECONDS + timeout_seconds))
  while :; do
    running
    shot "$file"
    if "$@" 2>"$work/check.log"; then return 0; fi
    if [ "$SECONDS" -ge "$until" ]; then
      cat "$work/check.log" >&2
      fail "$what"
    fi
    sleep 0.2
  done
}

press() {
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key --delay 30 "$@"
}

until_shot_passes "$work/first.xwd" "no first frame with title and panel" "$checker" ready "$work/first.xwd"
# One frame later, so that nothing of the first is half copied.
sleep 0.3
shot "$work/first.xwd"
"$checker" ready "$work/first.xwd" || fail "the start-up picture lost its title or panel"

press space
until_shot_passes "$work/second.xwd" "the picture after Space is wrong" \
  "$checker" start "$work/first.xwd" "$work/second.xwd"

# From mode 19: 20, 21, 0, ..., 14 is 17 more presses, 18 in all from the start.
press $(printf 'space %.0s' $(seq 1 17))
until_shot_passes "$work/nodes.xwd" "the nodes mode shows no nodes" \
  "$checker" nodes "$work/nodes.xwd" "$work/screenshot.png"
if [ "${QUORVANE_UPDATE_SCREENSHOT:-}" = 1 ]; then
  mkdir -p "$source_dir/docs"
  cp "$work/screenshot.png" "$source_dir/docs/screenshot.png"
fi

press Escape
until=$((SECONDS + timeout_seconds))
while kill -0 "$program" 2>/dev/null; do
  [ "$SECONDS" -lt "$until" ] || fail "Escape did not end the program"
  sleep 0.1
done
status=0
wait "$program" || status=$?
program=""
if [ "$status" -ne 0 ]; then
  cat "$work/program.log" >&2
  fail "the program ended with exit code $status"
fi
echo "window_test: passed"
