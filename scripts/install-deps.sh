#!/usr/bin/env bash
# Installs, from Debian's packages, what this machine lacks for one use, and nothing more:
#   run      building and running the program (make run, make install)
#   package  the above, and making the Debian package (make package)
#   test     everything: the tests, the fuzzing, the package test and the benchmarks (make test, make bench)
# Runs apt-get through sudo when not root. Quiet when everything is present.
set -euo pipefail

use=${1:-test}
# help2man writes the manual page from the program's --help, in French: locales holds the French locale's
# sources, compiled into the build folder. QtKeychain keeps the calendar account's password in the
# desktop's Secret Service, through libsecret, which it opens when the program runs.
run=(cmake make g++ pkgconf qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libical-dev libcanberra-dev
     libxcb1-dev xdg-utils help2man locales qtkeychain-qt6-dev libsecret-1-0)
# dpkg-shlibdeps works out the package's run-time dependencies; CPack asks `file` which files to give it.
package=(dpkg-dev file)
test=(
  clang libclang-rt-dev                                     # fuzzing
  libbenchmark-dev libxcb1-dev pkgconf                      # benchmarks
  xvfb xauth trayer xdotool x11-utils imagemagick dbus dbus-x11 fonts-dejavu-core  # a desktop session
  openbox sway xwayland grim wmctrl                         # the desktops the clock's corner is tried on
  desktop-file-utils appstream                              # the installed files' checkers
  lintian devscripts                                        # Debian's checks of the package, hardening-check
  at-spi2-core python3 python3-gi gir1.2-atspi-2.0          # a screen reader's view (accessibility bus)
  radicale xandikos python3-caldav                          # CalDAV servers and another client (a phone)
  php-sabre-dav php-cli php-sqlite3                         # SabreDAV, the third server, under PHP's own
  vdirsyncer khal                                           # another sync program, beside Ilvane in the bench,
                                                            # and the phone's calendar it fills
  python3-passlib python3-bcrypt openssl                    # Radicale's hashed passwords, a test certificate
  gnome-keyring libsecret-tools                             # a Secret Service of the test's own, looked into
)
case $use in
  run) packages=("${run[@]}") ;;
  package) packages=("${run[@]}" "${package[@]}") ;;
  test) packages=("${run[@]}" "${package[@]}" "${test[@]}") ;;
  *) echo "usage: $0 run|package|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Missing packages (${missing[*]}) and no sudo to install them." >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
