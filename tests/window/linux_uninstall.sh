#!/usr/bin/env bash
# End-to-end check of Uninstall Apps in the real window on a Linux home: the preview lists the user's
# Flatpak app and AppImage (not the installer in Downloads), all are chosen and confirmed; the
# Flatpak goes through its tool (a fake on PATH that logs its call and removes the app's folder),
# the AppImage, its desktop entry and leftovers go to the Trash with their info files, and nothing
# else of the home, nor the folder a leftover-looking link leads to, is touched.
# Usage: linux_uninstall.sh <roror>
set -euo pipefail
roror=$1

fail() {
  echo "linux uninstall test: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/roror.log" ] && tail -n 20 "$work/roror.log" >&2
  exit 1
}

tools="import convert compare"
. "$(dirname "$0")/session.sh"

# The home: a Flatpak app of the user, an AppImage started by a desktop entry, an installer in
# Downloads, leftovers, and a link out of the home where a leftover could be.
data="$home/.local/share"
mkdir -p "$data/flatpak/app/org.example.Paint/current/active/files" "$data/applications" "$home/Applications" \
  "$home/Downloads" "$home/.var/app/org.example.Paint" "$home/.config/Editor" "$home/.cache" "$work/outside/keep"
head -c 20000 /dev/zero >"$data/flatpak/app/org.example.Paint/current/active/files/paint"
echo data >"$home/.var/app/org.example.Paint/settings"
head -c 50000 /dev/zero >"$home/Applications/Editor.AppImage"
printf '[Desktop Entry]\nType=Application\nName=Editor\nExec=%s/Applications/Editor.AppImage %%U\n' "$home" \
  >"$data/applications/editor.desktop"
echo conf >"$home/.config/Editor/editor.conf"
head -c 30000 /dev/zero >"$home/Downloads/Setup.AppImage"
echo mine >"$work/outside/keep/file"
ln -s "$work/outside/keep" "$home/.cache/Editor"
tools_dir="$work/tools"
mkdir -p "$tools_dir"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/flatpak.calls"\nrm -rf "$HOME/.local/share/flatpak/app/$4"\n' \
  "$tools_dir" >"$tools_dir/flatpak"
printf '#!/bin/sh\nexit 0\n' >"$tools_dir/update-desktop-database"
chmod +x "$tools_dir/flatpak" "$tools_dir/update-desktop-database"
export PATH="$tools_dir:$PATH"
(cd "$home" && find . -path ./.local/share/Trash -prune -o -print | sort) >"$work/before.list"

launch_roror "$roror"
show_page 2
# Preview, the header's only button at first; then Choose Apps, the header's right one.
click_until_changed "$(($(header_right) - 50))" 158 "$(($(header_right) - 224 - 34 - 20))x200+$((224 + 34 + 20))+260" \
  "Preview listed no apps"
click_until_changed "$(($(header_right) - 55))" 158 "$(($(header_right) - 224 - 34 - 20))x40+$((224 + 34 + 20))+280" \
  "Choose Apps showed no selection toolbar"
# Select All at the toolbar's left, then Start Uninstall at its right, then the confirmation.
click_until_changed $((224 + 34 + 20 + 36)) 297 "40x200+$((224 + 34 + 20))+340" "Select All selected nothing"
click_until_changed "$(($(header_right) - 60))" 297 "$(middle_region)" "Start Uninstall asked for no confirmation"
accept_confirmation

for _ in $(seq 80); do
  [ -e "$home/Applications/Editor.AppImage" ] || [ ! -s "$tools_dir/flatpak.calls" ] || break
  sleep 0.25
done
for _ in $(seq 40); do
  [ -e "$home/.config/Editor" ] || [ -e "$home/.var/app/org.example.Paint" ] || break
  sleep 0.25
done
[ "$(cat "$tools_dir/flatpak.calls" 2>/dev/null)" = "uninstall --user --noninteractive org.example.Paint" ] \
  || fail "the flatpak tool was not called once with the app's id: $(cat "$tools_dir/flatpak.calls" 2>/dev/null)"
trash="$data/Trash"
for item in Applications/Editor.AppImage .local/share/applications/editor.desktop .config/Editor \
  .var/app/org.example.Paint; do
  [ -e "$home/$item" ] && fail "$item is still in the home"
  grep -lqx "Path=$home/$item" "$trash"/info/*.trashinfo 2>/dev/null || fail "$item has no Trash info file"
done
[ -f "$work/outside/keep/file" ] || fail "the folder the link leads to was touched"
(cd "$home" && find . -path ./.local/share/Trash -prune -o -print | sort) >"$work/after.list"
gone=$(comm -23 "$work/before.list" "$work/after.list" | grep -v -E \
  '^\./(Applications/Editor\.AppImage|\.local/share/applications/editor\.desktop|\.config/Editor(/.*)?|\.var/app/org\.example\.Paint(/.*)?|\.local/share/flatpak/app/org\.example\.Paint(/.*)?)$' || true)
[ -z "$gone" ] || fail "more left the home than was chosen: $gone"
[ -f "$home/Downloads/Setup.AppImage" ] || fail "the installer in Downloads was moved"
echo "linux uninstall: the Flatpak through its tool, the AppImage and leftovers to the Trash, nothing else"

end_child "$app_pid"
app_pid=
runner_pid=
echo "linux uninstall test: passed"
