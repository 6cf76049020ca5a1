#!/usr/bin/env bash
# End-to-end test of the desktop window: start the program on a real X display, take window
# screenshots before and after Space, step to the nodes mode, turn the wheel, go Home, take a
# Print Screen picture, drop two files on the window, read the title bar, and end it with Escape.
#
#   window_test.sh QUORVANE SAMPLE.3ds [XWD_CHECK [XDND_DROP]]
#
# With QUORVANE_UPDATE_SCREENSHOT=1 the start-up shot also replaces docs/screenshot.png.
set -euo pipefail

quorvane=$(realpath "$1")
sample=$(realpath "$2")
checker=$(realpath "${3:-$(dirname "$quorvane")/xwd_check}")
dropper=$(realpath "${4:-$(dirname "$quorvane")/xdnd_drop}")
fixtures="$(cd "$(dirname "$0")/../fixtures" && pwd)"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
timeout_seconds=150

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

# A display of our own only when none is given; the server picks a free number itself, so
# that two tests starting at once cannot end up on one display.
if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q . "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
fi

# Saved objects, if any, go to the scratch folder rather than the build tree.
cd "$work"
"$quorvane" "$sample" >"$work/program.log" 2>&1 &
program=$!

running() {
  if ! kill -0 "$program" 2>/dev/null; then
    local status=0
    wait "$program" || status=$?
    program=""
    cat "$work/program.log" >&2
    fail "the program ended early with exit code $status"
  fi
}

window=""
until=$((SECONDS + timeout_seconds))
while [ -z "$window" ]; do
  running
  if [ "$SECONDS" -ge "$until" ]; then
    xwininfo -root -tree >&2 2>/dev/null || true
    fail "no window of process $program"
  fi
  # By process too: tests running alongside may open windows of the same title. The title soon
  # names the file and the frame rate in UTF-8, which xdotool's name search cannot read, so the
  # program's windows are found by class and the one titled "Quorvane SSE3" is taken (not the
  # untitled probe that measures the window frame).
  for candidate in $(xdotool search --all --pid "$program" --classname '^quorvane$' 2>/dev/null || true); do
    if xprop -id "$candidate" _NET_WM_NAME 2>/dev/null | grep -q '= "Quorvane SSE3'; then
      window=$candidate
      break
    fi
  done
  [ -n "$window" ] || sleep 0.2
done

# A shot can fail while the window goes away; the next turn then reports how the program ended.
shot() { xwd -silent -id "$window" >"$1" 2>"$work/xwd.log"; }

# Takes shots until the check holds; on time-out the last failure is shown.
until_shot_passes() {  # FILE WHAT CHECK...
  local file=$1 what=$2
  shift 2
  local until=$((SECONDS + timeout_seconds))
  while :; do
    running
    if shot "$file" && "$@" 2>"$work/check.log"; then return 0; fi
    if [ "$SECONDS" -ge "$until" ]; then
      cat "$work/xwd.log" "$work/check.log" >&2 2>/dev/null || true
      fail "$what"
    fi
    sleep 0.2
  done
}

# Keys go to the window itself, so that a window opened meanwhile by a test running alongside
# cannot take them by taking the focus.
press() {
  if ! xdotool key --window "$window" --delay 30 "$@" 2>"$work/xdotool.log"; then
    running
    cat "$work/xdotool.log" >&2
    fail "cannot send keys to the window"
  fi
}

# A shot that another window overlaps shows that window's pixels, so every check is retried on
# fresh shots; the first picture is kept only once it holds entirely.
until_shot_passes "$work/first.xwd" "no first frame with title and panel" "$checker" ready "$work/first.xwd"
# One frame later, so that nothing of the first is half copied.
sleep 0.3
until_shot_passes "$work/first.xwd" "the start-up picture is wrong" "$checker" first "$work/first.xwd"
if [ "${QUORVANE_UPDATE_SCREENSHOT:-}" = 1 ]; then
  "$checker" png "$work/first.xwd" "$work/screenshot.png" || fail "cannot convert the start-up shot"
  mkdir -p "$source_dir/docs"
  cp "$work/screenshot.png" "$source_dir/docs/screenshot.png"
fi

press space
until_shot_passes "$work/second.xwd" "the picture after Space is wrong" \
  "$checker" start "$work/first.xwd" "$work/second.xwd"

# From mode 19: 20, 21, 0, ..., 14 is 17 more presses, 18 in all from the start.
press $(printf 'space %.0s' $(seq 1 17))
until_shot_passes "$work/nodes.xwd" "the nodes mode shows no nodes" \
  "$checker" nodes "$work/nodes.xwd" "$work/nodes.png"

# The title bar names the file and the frame rate, about twice a second (the UTF-8 title, which
# window managers show).
title() { xprop -id "$window" _NET_WM_NAME 2>/dev/null || true; }
until=$((SECONDS + timeout_seconds))
until title | grep -Eq '^_NET_WM_NAME\(UTF8_STRING\) = "Quorvane SSE3 — city\.3ds — [0-9]+ fps"$'; do
  running
  [ "$SECONDS" -lt "$until" ] || fail "the title is $(title)"
  sleep 0.2
done

# Stopped (F11) and at the fitted view (Home); the wheel brings the object nearer and Home takes
# it back to the very same picture.
press F11 Home
sleep 0.5
until_shot_passes "$work/home.xwd" "the nodes mode shows no nodes at home" \
  "$checker" nodes "$work/home.xwd" "$work/home.png"
xdotool click --window "$window" --repeat 2 --delay 50 4 2>/dev/null || fail "cannot turn the wheel"
until_shot_passes "$work/near.xwd" "the wheel did not zoom" "$checker" differ "$work/home.xwd" "$work/near.xwd"
press Home
until_shot_passes "$work/back.xwd" "Home did not bring back the fitted view" \
  "$checker" same "$work/home.xwd" "$work/back.xwd"

# Print Screen writes the window picture into the current folder.
press Print
until=$((SECONDS + timeout_seconds))
until ls "$work"/quorvane-*.png >/dev/null 2>&1; do
  running
  [ "$SECONDS" -lt "$until" ] || fail "Print Screen wrote no picture"
  sleep 0.2
done

# Two files dropped at once: the cube replaces the city, the pyramid joins it.
"$dropper" "$window" "$fixtures/quorvane_cube.obj" "$fixtures/quorvane_pyramid.ply" || fail "the drop failed"
until_shot_passes "$work/dropped.xwd" "the dropped files are not the object" \
  "$checker" stats "$work/dropped.xwd" 18 13

# The program may be gone before the key is released, so a failed send is no failure here.
xdotool key --window "$window" Escape 2>/dev/null || true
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
