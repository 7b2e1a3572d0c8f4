#!/usr/bin/env bash
# Checks that headless programs load no desktop library: neither they nor any library they load
# (ldd resolves the whole tree) may be a Qt GUI, QML, Quick, Widgets, Svg or OpenGL module,
# OpenGL itself or an X11/xcb library. Prints each one found and exits 1. GLib, GObject and GIO
# (GNOME's proxy settings through GSettings) are allowed: they open no display.
#   bash scripts/check-headless-linkage.sh <program>...
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 <program>..." >&2
  exit 2
fi
forbidden='^lib(Qt6(Gui|Widgets|Qml|Quick|Svg|OpenGL)[A-Za-z]*|QCoro6Qml|(Open)?GL[A-Z]*|EGL|xcb[-a-z0-9]*|X11[-a-z]*|xkbcommon[-a-z0-9]*)\.so'
status=0
for program in "$@"; do
  if ! libraries=$(ldd "$program" | awk '{ print $1 }'); then
    echo "$program: ldd failed" >&2
    status=1
    continue
  fi
  found=$(printf '%s\n' "$libraries" | sed 's#.*/##' | grep -E "$forbidden" || true)
  if [ -n "$found" ]; then
    echo "$program loads desktop libraries:" $found
    status=1
  else
    echo "$program: headless"
  fi
done
exit $status
