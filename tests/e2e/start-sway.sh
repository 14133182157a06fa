#!/usr/bin/env bash
# Starts a Wayland desktop for the end-to-end tests: Debian's sway, headless, with XWayland and a bar
# along the bottom of its 1280x800 output. Sway refuses to run as root: as root, it runs as the
# unprivileged account ilvane-desktop (created here when missing); otherwise as the calling user.
#   start-sway.sh FOLDER
# FOLDER (made here) receives: user (the account), runtime/ (its XDG_RUNTIME_DIR, with the Wayland and
# IPC sockets), display (the XWayland display, once sway gives it) and sway.log. The script becomes
# sway: ending its process ends the desktop, XWayland and the bar with it.
set -euo pipefail

folder=${1:?usage: start-sway.sh FOLDER}
account=ilvane-desktop

if [ "$(id -u)" -eq 0 ]; then
  if ! id "$account" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$account"
  fi
  as_user=(setpriv --reuid="$account" --regid="$account" --init-groups)
  # XWayland makes its socket in the shared X folder, which an unprivileged account cannot create.
  [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
else
  account=$(id -un)
  as_user=()
fi

mkdir -p "$folder"
chmod 755 "$folder"
install -d -m 700 "$folder/runtime"
[ ${#as_user[@]} -eq 0 ] || chown "$account" "$folder/runtime" "$folder"
echo "$account" >"$folder/user"

cat >"$folder/sway.conf" <<EOF
xwayland force
output HEADLESS-1 resolution 1280x800 position 0 0
exec sh -c 'echo "\$DISPLAY" >"$folder/display"'
bar {
    position bottom
    height 30
    status_command while echo "barre de sway"; do sleep 3600; done
}
EOF

exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$folder" XDG_RUNTIME_DIR="$folder/runtime" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway --config "$folder/sway.conf" >"$folder/sway.log" 2>&1
