#!/usr/bin/env bash
# small-disks.sh WINERUN SUITE [ARGS...]: runs the suite with file systems of its own for
# Client.exe, named to it in KARV_SMALL_DISK (a small one a test may fill up: a full disk),
# KARV_WRITABLE_FOLDER and KARV_READONLY_VIEW (one folder, seen read-only through the second:
# a read-only program folder). Mounting takes root; without it the suite is skipped (77).
set -u
winerun="$1"; shift
root="$(mktemp -d /tmp/karv-disks.XXXXXX)"
mkdir -p "$root/full" "$root/rw" "$root/ro"
undo() {
  for m in ro rw full; do mountpoint -q "$root/$m" && umount "$root/$m"; done
  rm -rf "$root"
}
trap undo EXIT
if ! mount -t tmpfs -o size=24m tmpfs "$root/full" 2>/dev/null ||
   ! mount -t tmpfs -o size=24m tmpfs "$root/rw" ||
   ! mount --bind "$root/rw" "$root/ro" ||
   ! mount -o remount,bind,ro "$root/ro"; then
  echo "small-disks.sh: cannot mount a file system here (needs root): the suite is skipped" >&2
  exit 77
fi
win() { echo "Z:${1//\//\\}"; }
export KARV_SMALL_DISK="$(win "$root/full")" KARV_WRITABLE_FOLDER="$(win "$root/rw")" KARV_READONLY_VIEW="$(win "$root/ro")"
"$winerun" "$@"
