#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Quillon needs.
# Runs apt-get only when something is missing, as root or through sudo.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # the test build's linker (scripts/test.sh, scripts/fuzz.sh)
  mold
  # Qt 6.4 and QCoro
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-svg-dev qt6-tools-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs
  qcoro-qt6-dev libgl-dev
  # TIFF images on the clipboard (feedback screenshots)
  qt6-image-formats-plugins
  # relay data plane
  libasio-dev
  # the kit's system access: keychain (Secret Service), text recognition with English and Turkish
  libsecret-1-dev libtesseract-dev tesseract-ocr-eng tesseract-ocr-tur
  # text recognition: the page orientation model (upside-down and sideways pages)
  tesseract-ocr-osd
  # tests: a Secret Service of the tests' own
  gnome-keyring
  # X11 hotkeys
  libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev
  # Tor and its tools
  tor curl
  # desktop integration: session bus, GNOME proxy settings (read and written through GIO)
  dbus dbus-x11 libglib2.0-bin libglib2.0-dev gsettings-desktop-schemas
  # installing: the desktop entry's check and cache, the quillon:// handler, the icon cache
  desktop-file-utils xdg-utils gtk-update-icon-cache
  # tests: GNOME's dconf settings backend (a session without a bus loses changes silently)
  dconf-gsettings-backend
  # the exit countries' flags (colour emoji) in the views and their screenshots
  fonts-noto-color-emoji
  # tests: X server, synthetic input, SOCKS5 server
  xvfb xauth x11-utils xdotool dante-server
  # tests: the loopback-only network namespace of the browser tests
  iproute2
  # fuzzing (libFuzzer)
  clang-14 libclang-rt-14-dev
  # benchmarks (bench/app keeps every core busy with stress-ng)
  libbenchmark-dev privoxy stress-ng
)

# Installed without their recommended packages, which would bring desktop services (udev,
# avahi, upower, a notification daemon, printer tools) onto a build machine.
BARE_PACKAGES=(
  # tests: page scripts in headless Chromium through WebDriver
  chromium chromium-driver fonts-liberation
)

not_installed() {
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}
mapfile -t missing < <(not_installed "${PACKAGES[@]}")
mapfile -t missing_bare < <(not_installed "${BARE_PACKAGES[@]}")

if [ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]} ${missing_bare[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq "${missing[@]}"
fi
if [ ${#missing_bare[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing_bare[@]}"
fi
