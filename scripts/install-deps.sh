#!/usr/bin/env bash
# Installs every Debian package gleaner needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-webengine-dev qt6-webengine-dev-tools
  libcurl4-openssl-dev zlib1g-dev libssl-dev openssl
  libcpp-httplib-dev libgtest-dev libgmock-dev
  desktop-file-utils appstream dpkg-dev file
  xvfb xauth fonts-noto-cjk imagemagick curl aria2 strace clang-format ccache
  qt6-translations-l10n
  clang libclang-rt-14-dev util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
