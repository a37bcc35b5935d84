# Sourced by the window checks that mount shares of their own: runs the sourcing script again in a
# private mount namespace, or skips it where none can be had (it needs root, /dev/fuse and
# python3-fusepy). The sourcing script defines skip() first.
if [ -z "${ROROR_WINDOW_IN_PRIVATE_MOUNTS:-}" ]; then
  [ -e /dev/fuse ] || skip "no /dev/fuse here"
  /usr/bin/python3 -c "import fusepy" 2>/dev/null || skip "python3-fusepy is not installed (scripts/setup installs it)"
  [ "$(id -u)" -eq 0 ] || skip "needs root to mount in a private mount namespace"
  unshare --mount --propagation private true 2>/dev/null || skip "no private mount namespace here"
  ROROR_WINDOW_IN_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi
