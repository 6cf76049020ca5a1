#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
set -euo pipefail

# With arguments, those packages instead of the project's own (the llvmpipe comparison's, say).
# The last line is for the tests of the install and of the Debian package: the validators of the
# desktop entry, the MIME types and the manual page, and the package tools.
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libsdl2-dev libx11-dev libpng-dev libassimp-dev libgtest-dev libgmock-dev
  xvfb xdotool x11-apps x11-utils
  desktop-file-utils libxml2-utils shared-mime-info man-db groff-base dpkg-dev file
)
if [ $# -gt 0 ]; then packages=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
