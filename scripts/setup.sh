#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing. Works as root or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config libxcb1-dev libxkbcommon-dev
  qt6-base-dev qt6-translations-l10n qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-dejavu-core
  libqpdf-dev
  # The profile's SVG output (QSvgGenerator).
  qt6-svg-dev
  xvfb xauth poppler-utils qpdf groff-base man-db
  openbox x11-utils xdotool wmctrl dbus at-spi2-core python3-pyatspi python3-pil
  appstream desktop-file-utils
  # The site's workbook: written through libxlsxwriter, read back by openpyxl in the tests.
  libxlsxwriter-dev python3-openpyxl
)

# Further packages a script needs (the fuzzing script's compiler) come as arguments.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
