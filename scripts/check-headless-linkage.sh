#!/usr/bin/env bash
# Checks what programs load (ldd resolves the whole tree):
#   - a headless program loads no desktop library (a Qt GUI, QML, Quick, Widgets, Svg or OpenGL
#     module, OpenGL itself, an X11/xcb library), no keychain (libsecret) and no text
#     recognition (Tesseract, Leptonica);
#   - a desktop program (after --desktop) loads no text recognition: it links the kit's
#     system-access library, but with --as-needed only for what it calls.
# Prints each library found and exits 1.
#   bash scripts/check-headless-linkage.sh <headless program>... [--desktop <program>...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 <headless program>... [--desktop <program>...]" >&2
  exit 2
fi
recognition='tesseract|lept'
headless="Qt6(Gui|Widgets|Qml|Quick|Svg|OpenGL)[A-Za-z]*|QCoro6Qml|(Open)?GL[A-Z]*|EGL|xcb[-a-z0-9]*|X11[-a-z]*|xkbcommon[-a-z0-9]*|secret-1|$recognition"
forbidden="^lib($headless)\\.so"
kind=headless
status=0
for program in "$@"; do
  if [ "$program" = "--desktop" ]; then
    forbidden="^lib($recognition)\\.so"
    kind="without text recognition"
    continue
  fi
  if ! libraries=$(ldd "$program" | awk '{ print $1 }'); then
    echo "$program: ldd failed" >&2
    status=1
    continue
  fi
  found=$(printf '%s\n' "$libraries" | sed 's#.*/##' | grep -E "$forbidden" || true)
  if [ -n "$found" ]; then
    echo "$program loads libraries it must not ($kind):" $found
    status=1
  else
    echo "$program: $kind"
  fi
done
exit $status
