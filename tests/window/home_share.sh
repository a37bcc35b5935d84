# Sourced by the window checks whose program has its home on a share (tests/fixtures/status/
# pausing-home-fuse.py), after session.sh and once the sourcing script has filled $source_home:
# mounts the share at $home showing $source_home while $work/control says "answer" (`share_holds`,
# when set, goes to the share after its control file: what alone it holds, its marker), and ends
# it first at exit, answering again, so that whatever waits on it ends. `roror_env` is the environment the
# program runs with; the checks' own X tools read theirs (the X authority, their settings) from a
# home of their own, or they would wait on the share themselves. `answers` needs $ping_window.
echo answer >"$work/control"
/usr/bin/python3 "$fixtures/pausing-home-fuse.py" "$source_home" "$home" "$work/control" ${share_holds[@]+"${share_holds[@]}"} \
  >"$work/share.log" 2>&1 &
share_pid=$!
end_share() {
  echo answer >"$work/control" 2>/dev/null || true
  umount -l "$home" 2>/dev/null || true
  kill -KILL "$share_pid" 2>/dev/null || true
  wait "$share_pid" 2>/dev/null || true
}
trap 'end_share; session_cleanup' EXIT
for _ in $(seq 200); do
  grep -q " $home " /proc/self/mountinfo && break
  sleep 0.1
done
grep -q " $home " /proc/self/mountinfo || fail "the home share was not mounted: $(cat "$work/share.log")"

roror_env=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  XDG_CACHE_HOME="$home/.cache")
mkdir -p "$work/tools"
export HOME="$work/tools" XDG_CONFIG_HOME="$work/tools/.config" XDG_DATA_HOME="$work/tools/.local/share" \
  XDG_CACHE_HOME="$work/tools/.cache"

# The window thread answers a ping within 200 ms: a window held by the share never does. A loaded
# machine may delay one answer, so the best of three counts.
answers() {
  local took tries=""
  for _ in 1 2 3; do
    took=$("$ping_window" "$window" 200) && return 0
    tries="$tries $took;"
    # The program itself ended: no window to ask.
    process_ended "$app_pid" && fail "the program ended ($1)"
  done
  fail "the window did not answer within 200 ms $1:$tries"
}
