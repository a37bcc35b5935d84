#!/usr/bin/env bash
# End-to-end check on a Linux home after years of use, in the real window: Smart Clean, then Uninstall
# Apps with every app chosen. The home holds what removal rules get wrong at their edges: caches that
# are links into the user's documents, a localized Desktop and Downloads, tools' homes (~/.cargo, ~/go)
# with programs that desktop entries start, a work tree, a launcher of the user's own script, a Flatpak
# named by a common word beside the user's notes of that name. Every file of the user's must be there
# afterwards, byte for byte; only caches, the chosen apps' own files and their launchers may go.
# Usage: lived_in_home.sh <roror>
set -euo pipefail
roror=$1

fail() {
  echo "lived-in home test: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/roror.log" ] && tail -n 20 "$work/roror.log" >&2
  exit 1
}

tools="import convert compare sha256sum"
. "$(dirname "$0")/session.sh"

put() { mkdir -p "$(dirname "$home/$1")" && head -c "${2:-3000}" /dev/urandom >"$home/$1"; }
program() { put "$1" 40000 && chmod +x "$home/$1"; }
entry() {
  mkdir -p "$home/.local/share/applications"
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\n' "$2" "$3" >"$home/.local/share/applications/$1.desktop"
}

# The user's folders, in French.
mkdir -p "$home/.config"
cat >"$home/.config/user-dirs.dirs" <<'EOF'
XDG_DESKTOP_DIR="$HOME/Bureau"
XDG_DOWNLOAD_DIR="$HOME/Téléchargements"
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_MUSIC_DIR="$HOME/Musique"
EOF
put Documents/these.odt 9000
put Documents/notes/journal.md
put Bureau/photo.jpg 12000
put Musique/album/01.flac 20000
put Téléchargements/article.pdf 7000
# A script on the Desktop, started from the menu.
program Bureau/sauvegarde.sh
entry sauvegarde Sauvegarde "$home/Bureau/sauvegarde.sh"
# The user's own tools beside notes, started from the menu.
program work/tools/run.sh
put work/notes.md
entry run "Run Tools" "$home/work/tools/run.sh"
# A program built in a work tree whose repository is its parent.
mkdir -p "$home/Projects/.git"
put Projects/.git/HEAD 40
program Projects/viewer/viewer
put Projects/viewer/main.c
entry viewer Viewer "$home/Projects/viewer/viewer"
# Tools' homes with programs the menu starts.
program .cargo/bin/alacritty
put .cargo/credentials.toml 200
put .cargo/registry/index/crates.io/config.json 400
put .cargo/registry/cache/index.crates.io/serde-1.0.0.crate 7000
entry Alacritty Alacritty "$home/.cargo/bin/alacritty"
program go/bin/mytool
put go/src/example.com/mytool/main.go
put go/pkg/mod/cache/download/x/@v/v1.0.0.zip
entry mytool "My Tool" "$home/go/bin/mytool"
# An app unpacked into an apps folder of its own, and an AppImage: these go whole.
program opt/Painter/painter
put opt/Painter/lib/libpaint.so 30000
entry painter Painter "$home/opt/Painter/painter"
program Applications/Editor.AppImage
entry editor Editor "$home/Applications/Editor.AppImage %U"
# A Flatpak named by a common word; the user's own notes under that word stay.
data="$home/.local/share"
program .local/share/flatpak/app/org.example.Notes/current/active/files/bin/notes
put .var/app/org.example.Notes/data/notes.db
put .local/share/notes/ideas.txt
put .config/notes/settings.ini 300
# Caches: real ones go; a cache that is a link into the documents is not followed.
put .cache/fontconfig/abc-le64.cache-8 5000
put .cache/thumbnails/large/0a1b.png 4000
put .var/app/org.example.Maps/cache/tiles/1.png 6000
put .var/app/org.example.Maps/data/places.json
ln -s "$home/Documents" "$home/.npm"
mkdir -p "$home/.var/app/org.example.Reader"
ln -s "$home/Documents/notes" "$home/.var/app/org.example.Reader/cache"
put .var/app/org.example.Reader/data/library.json
# The Flatpak tool: a fake on PATH that logs its call and removes the app's folder.
tools_dir="$work/tools"
mkdir -p "$tools_dir"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/flatpak.calls"\nrm -rf "$HOME/.local/share/flatpak/app/$4"\n' \
  "$tools_dir" >"$tools_dir/flatpak"
printf '#!/bin/sh\nexit 0\n' >"$tools_dir/update-desktop-database"
chmod +x "$tools_dir/flatpak" "$tools_dir/update-desktop-database"
export PATH="$tools_dir:$PATH"

# Files and links with their checksums, the Trash and the program's own folders left out.
picture() {
  (cd "$home" && find . \( -path ./.local/share/Trash -o -path './.config/Roror*' -o -path './.cache/Roror*' \
    -o -path './.local/share/Roror*' \) -prune -o \( -type f -o -type l \) -print0 | sort -z \
    | while IFS= read -r -d '' f; do
      if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; else echo "$f $(sha256sum <"$f" | cut -c1-16)"; fi
    done)
}
picture >"$work/before.txt"

launch_roror "$roror"
# Smart Clean: Scan, then Start Cleaning and its confirmation.
show_page 1
click_until_changed "$(($(header_right) - 26 - 16 - 46))" 158 \
  "$(($(header_right) - 224 - 34))x40+$((224 + 34 + 20))+138" "the preview's report did not come (see the header)"
click_until_changed "$(($(header_right) - 26 - 16 - 66))" 158 "$(middle_region)" \
  "Start Cleaning asked for no confirmation"
accept_confirmation
for _ in $(seq 120); do
  [ -e "$home/.cache/fontconfig/abc-le64.cache-8" ] || [ -e "$home/.var/app/org.example.Maps/cache/tiles/1.png" ] || break
  process_ended "$app_pid" && fail "the program ended during the clean"
  sleep 0.25
done
[ -e "$home/.cache/fontconfig/abc-le64.cache-8" ] && fail "the clean did not empty ~/.cache"
sleep 1

# Uninstall Apps: Preview, Choose Apps, Select All, Start Uninstall and its confirmation.
show_page 2
click_until_changed "$(($(header_right) - 50))" 158 "$(($(header_right) - 224 - 34 - 20))x200+$((224 + 34 + 20))+260" \
  "Preview listed no apps"
click_until_changed "$(($(header_right) - 55))" 158 "$(($(header_right) - 224 - 34 - 20))x40+$((224 + 34 + 20))+280" \
  "Choose Apps showed no selection toolbar"
click_until_changed $((224 + 34 + 20 + 36)) 297 "40x200+$((224 + 34 + 20))+340" "Select All selected nothing"
click_until_changed "$(($(header_right) - 60))" 297 "$(middle_region)" "Start Uninstall asked for no confirmation"
import -window "$window" "$work/confirmation.png" || true
accept_confirmation
for _ in $(seq 120); do
  [ -e "$home/Applications/Editor.AppImage" ] || [ -e "$home/opt/Painter" ] || break
  process_ended "$app_pid" && fail "the program ended during the uninstall"
  sleep 0.25
done
sleep 2
[ -e "$home/opt/Painter" ] && fail "the app unpacked into a folder of its own was not removed"
[ -e "$home/Applications/Editor.AppImage" ] && fail "the AppImage was not removed"
picture >"$work/after.txt"

# What may go: caches, the chosen apps' own files, their launchers and the Flatpak's own data.
may_go='^\./(\.cache/.*|\.var/app/[^/]+/cache/.*|\.cargo/registry/cache/.*|opt/Painter/.*|Applications/Editor\.AppImage'
may_go+='|\.local/share/applications/[^/]+\.desktop|\.local/share/flatpak/app/org\.example\.Notes/.*|\.var/app/org\.example\.Notes/.*'
may_go+=') '
gone=$(comm -23 "$work/before.txt" "$work/after.txt" | grep -v -E "$may_go" || true)
[ -z "$gone" ] || fail "files of the user's changed or left the home:
$gone"
# The links into the documents stay links, and what they lead to stays whole.
[ -L "$home/.npm" ] || fail "~/.npm is no longer the link it was"
[ -L "$home/.var/app/org.example.Reader/cache" ] || [ ! -e "$home/.var/app/org.example.Reader" ] \
  || fail "the Reader's cache link is gone while its app stays"
new=$(comm -13 "$work/before.txt" "$work/after.txt" | grep -v -E '^\./\.(cache|config|local/share)/' || true)
[ -z "$new" ] || fail "files appeared outside the program's own folders: $new"
echo "lived-in home: $(wc -l <"$work/before.txt") files before; of those gone, only caches and the chosen apps' own"

end_child "$app_pid"
app_pid=
runner_pid=
echo "lived-in home test: passed"
