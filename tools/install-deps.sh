#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those that are missing; with package
# names as arguments, those instead (the Windows build's own list).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config python3
  qt6-base-dev qt6-qpa-plugins libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core xdotool
  desktop-file-utils shared-mime-info dpkg-dev
  clang libclang-rt-14-dev clang-format clang-tidy
  libassimp-dev
  zlib1g-dev
  libmeshoptimizer-dev
)
if (($#)); then packages=("$@"); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
