# Shared start-up of the end-to-end window checks, sourced by each of them: a work folder removed at
# exit, an Xvfb display of its own, a throw-away home, and the program started on them; then the
# clicks that wait for what the window shows.
# The sourcing script defines fail() first and sets the tools it needs in `tools`.

for tool in Xvfb xdotool xwininfo pgrep ${tools:-}; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/roror-window-XXXXXX")
xvfb_pid=
# The program's own process, and the process started to run it when that is another program (a
# wrapper such as strace, whose end can come long after the program's).
app_pid=
runner_pid=

# Whether a process has ended: gone, or a zombie whose parent has not yet taken its status.
process_ended() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  case "${stat##*) }" in
    Z* | X*) return 0 ;;
  esac
  return 1
}

# The exit status of an ended process while it is a zombie (its parent has not taken it yet), as
# the shell gives it: the code it exited with, or 128 + the signal that ended it; nothing once the
# process is gone. The kernel keeps it in the 52nd field of the process's stat.
zombie_status() {
  local stat fields code
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  read -ra fields <<<"${stat##*) }"
  code=${fields[49]:-}
  [ -n "$code" ] || return 0
  if [ $((code & 0x7f)) -eq 0 ]; then echo $(((code >> 8) & 0xff)); else echo $((128 + (code & 0x7f))); fi
}

# Ends a child of this shell: asked first, killed when it has not ended within `seconds` (default
# 5), then reaped; never waits longer than that.
end_child() {
  local pid=$1 seconds=${2:-5}
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq $((seconds * 20))); do
    process_ended "$pid" && break
    sleep 0.05
  done
  process_ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# A program that has already ended (it crashed) must not stop the cleanup half way under set -e,
# leaving the server and the namespace's processes behind.
session_cleanup() {
  if [ -n "$app_pid" ] && [ "$app_pid" != "$runner_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  end_child "$runner_pid"
  end_child "$xvfb_pid"
  rm -rf "$work"
}
trap session_cleanup EXIT

# A display number of its own: Xvfb picks a free one and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not report its display"
export DISPLAY=":$(head -n1 "$work/display")"

# The program runs as a user with an empty home: nothing of the real one is read or written.
home="$work/home"
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
unset ROROR_UPDATE_FEED_URL QT_QUICK_BACKEND QT_QPA_PLATFORMTHEME

# libxkbcommon-x11 reads its keymap names with strndup over buffers that end without a NUL, which
# AddressSanitizer's strict string checks take for an overflow.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi

# Runs the command that starts the program (its log in $work/roror.log) and waits for its window:
# sets runner_pid, app_pid, window, width and height. When the command is a wrapper that runs the
# program (its last argument), app_pid is the program's own process below the wrapper, or the
# wrapper's own when it became the program (env).
launch_roror() {
  local program=${*: -1}
  "$@" >"$work/roror.log" 2>&1 &
  runner_pid=$!
  app_pid=$runner_pid
  window=
  for _ in $(seq 200); do
    kill -0 "$runner_pid" 2>/dev/null || fail "the program ended before showing its window: $(cat "$work/roror.log")"
    window=$(xdotool search --onlyvisible --name '^Roror$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared within 20 s"
  if [ $# -gt 1 ] && [ "$(readlink -f "/proc/$runner_pid/exe")" != "$(readlink -f "$program")" ]; then
    app_pid=$(program_below "$runner_pid" "$(readlink -f "$program")")
    [ -n "$app_pid" ] || fail "no process of $program below the process that started it"
  fi
  local geometry
  geometry=$(xwininfo -id "$window")
  width=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
  height=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
}

# The process below `pid` (its children, their children, ...) that runs the executable `path`.
program_below() {
  local child found
  for child in $(pgrep -P "$1"); do
    if [ "$(readlink -f "/proc/$child/exe" 2>/dev/null)" = "$2" ]; then
      echo "$child"
      return 0
    fi
    found=$(program_below "$child" "$2")
    [ -n "$found" ] && echo "$found" && return 0
  done
  return 0
}

click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep "${3:-0.8}"
}

# Presses the accepting button of the confirmation: a light card in the window's middle over the
# dimmed window, its accepting button the right one of two (30 high), 20 above its lower edge. The
# card is looked for until it shows, as a loaded machine may draw it late.
accept_confirmation() {
  local accept_x=$((width / 2 + 60)) card_bottom=0
  for _ in $(seq 40); do
    import -window "$window" "$work/confirm.png" || fail "no screenshot of the confirmation"
    card_bottom=$(convert "$work/confirm.png" -crop "1x${height}+${accept_x}+0" -colorspace gray txt:- \
      | awk -F'[,:]' 'NR > 1 { split($3, v, "[()]"); if (v[2] + 0 >= 245) last = $2 } END { print last + 0 }')
    [ "$card_bottom" -gt $((height / 2)) ] && break
    sleep 0.25
  done
  [ "$card_bottom" -gt $((height / 2)) ] || fail "no confirmation card found"
  click "$accept_x" $((card_bottom - 35)) "${1:-0.2}"
}

# The middle of the window, where a sheet or a confirmation shows over it.
middle_region() { echo "300x100+$((width / 2 - 150))+$((height / 2 - 50))"; }

# Pixels of `region` that differ between two screenshots.
region_change() {
  local changed
  changed=$(compare -metric AE -fuzz 8% -extract "$1" "$2" "$3" null: 2>&1 || true)
  echo "${changed%% *}"
}

# Clicks at `x` `y` and waits until the window's `region` (WxH+X+Y) has changed; fails with `what`.
# The region is first left to settle (a page still being built on a slow machine keeps drawing it),
# and the pointer then rests on the sidebar's empty part: a button it stayed over would change the
# region by its hover look alone, long before the work it started shows anything.
click_until_changed() {
  local x=$1 y=$2 region=$3 what=$4 changed=0
  import -window "$window" "$work/before.png" || fail "no screenshot before $what"
  for _ in $(seq 40); do
    sleep 0.25
    import -window "$window" "$work/settled.png" || continue
    changed=$(region_change "$region" "$work/before.png" "$work/settled.png")
    mv "$work/settled.png" "$work/before.png"
    [ "$changed" -le 200 ] 2>/dev/null && break
  done
  click "$x" "$y" 0.2
  xdotool mousemove --window "$window" 112 620
  for _ in $(seq 80); do
    import -window "$window" "$work/after.png" || continue
    changed=$(region_change "$region" "$work/before.png" "$work/after.png")
    [ "$changed" -gt 200 ] 2>/dev/null && sleep 0.5 && return 0
    sleep 0.25
  done
  fail "$what"
}

# The sidebar's items; the header's buttons at its right end (the page column is 34 from the sidebar,
# 224 wide, at most 980 wide, and its header is padded by 20).
sidebar_x=112
sidebar_y() { echo $((108 + 46 * $1 + 21)); }
header_right() {
  local column=$((width - 224 - 68))
  [ "$column" -gt 980 ] && column=980
  echo $((224 + 34 + column - 20))
}

# Opens the sidebar's page `n` and waits until its title has replaced the Overview's (a page is read
# and built when first shown, which takes longer on a loaded machine).
show_page() {
  click_until_changed "$sidebar_x" "$(sidebar_y "$1")" "400x50+$((224 + 34))+20" "page $1 did not show (see its title)"
}

# The Overview at its foot, its process list sorted by memory, the pointer left resting beside it
# at rest_x rest_y: rows 49 high and 6 apart, the five slots from y 422 wholly in view, the card 848
# wide from x 278; a row's quit button (at quit_x, slot_y) 28 wide, 14 in from the card's right
# edge. The page is scrolled with the pointer beside the list.
process_list_by_memory() {
  sleep 3
  xdotool mousemove --window "$window" 700 120
  for _ in $(seq 20); do xdotool click 5; sleep 0.05; done
  rest_x=112
  rest_y=700
  xdotool mousemove --window "$window" 1035 397 click 1
  xdotool mousemove --window "$window" "$rest_x" "$rest_y"
  quit_x=$((278 + 848 - 14 - 14))
}
slot_y() { echo $((422 + 55 * $1 + 24)); }
