#!/usr/bin/env bash
# Debian's own checks of the package file, without installing it: lintian, the hardening of the program,
# no compiler notes left in it, and a French manual page that lists every option that --help lists.
set -euo pipefail
# usage: package-check.sh <folder holding ilvane_*.deb>
folder=${1:?folder of the package}

say() { echo "package check: $*"; }
fail() { echo "package check FAILED: $*" >&2; exit 1; }

shopt -s nullglob
debs=("$folder"/ilvane_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one ilvane_*.deb in $folder, found ${#debs[@]}"
deb=$(realpath "${debs[0]}")

# Every tag fails, down to the pedantic ones: a note that has to stay would be overridden, each with its
# reason, in a file that the package installs as /usr/share/lintian/overrides/ilvane
# (resources/debian/lintian-overrides); lintian would count an override it is asked to show as a failure.
# Run as root, as on CI, lintian says that root is not recommended: that is a remark, not a tag.
say "lintian $(basename "$deb")"
lintian --fail-on error,warning,info,pedantic --display-info --pedantic "$deb" || fail "lintian"

work=$(mktemp -d /tmp/ilvane-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb --extract "$deb" "$work/root"
program="$work/root/usr/bin/ilvane"

# The flags of Debian 12's dpkg-buildflags: PIE, stack protector, fortified functions, relro, bind-now.
# Control-flow protection (-fcf-protection) is not among them.
hardening-check --nocfprotection "$program" || fail "hardening-check"
# The calendar helper has the same flags; its calls need no checked form (see the lintian overrides), so
# hardening-check cannot tell its fortification from the binary.
hardening-check --nocfprotection --nofortify "$work/root/usr/libexec/ilvane/ilvane-calendar" ||
  fail "hardening-check of the calendar helper"
for binary in "$program" "$work/root/usr/libexec/ilvane/ilvane-calendar"; do
  if readelf --section-headers --wide "$binary" | grep -q -E '\.comment( |$)'; then
    fail "$(basename "$binary") keeps the compiler's .comment section"
  fi
done

page="$work/root/usr/share/man/man1/ilvane.1.gz"
[ -f "$page" ] || fail "no manual page"
zcat "$page" >"$work/ilvane.1"
grep -q '^\.SH NOM' "$work/ilvane.1" || fail "the manual page's sections are not named in French"
# help2man writes "--name" as "\-\-name".
missing=()
for option in $("$program" --help | grep -o -E -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -F -- "${option//-/\\-}" "$work/ilvane.1" || missing+=("$option")
done
[ ${#missing[@]} -eq 0 ] || fail "options of --help missing from the manual page: ${missing[*]}"
say "lintian, hardening and the manual page pass"
