#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing),
# builds everything and installs the plug-in bundle into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  libboost-dev libgtest-dev googletest libbenchmark-dev
  libpng-dev zlib1g-dev libx11-dev libsleef-dev
  clang libclang-rt-14-dev
  xvfb x11-utils ardour
  locales-all
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build
cmake --build build -j"$(nproc)"

# The whole folder: the module finds the SLEEF shipped beside it.
bundle=build/VeskCompressor.vst3
if [ -d "$bundle" ]; then
  mkdir -p "$HOME/.vst3"
  rm -rf "$HOME/.vst3/VeskCompressor.vst3"
  cp -r "$bundle" "$HOME/.vst3/"
  echo "Installed $HOME/.vst3/VeskCompressor.vst3"
fi
