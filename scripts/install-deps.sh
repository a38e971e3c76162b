#!/usr/bin/env bash
# Installs the Debian packages the engine, its tools and its tests need.
# Skips apt entirely when everything is already there, so repeated runs are quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri freeglut3-dev
  zlib1g-dev libpng-dev
  libsdl2-dev libmpg123-dev libopenmpt-dev libfftw3-dev libmp3lame-dev
  libfltk1.3-dev libxrandr-dev libxss-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev assimp-utils
  xvfb xauth xdotool x11-xserver-utils
  zip unzip file
  ffmpeg
  libcpp-httplib-dev nlohmann-json3-dev
  chromium chromium-driver python3-selenium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
