#!/usr/bin/env bash
# Installs the Debian 12 packages the program, its tests and benchmarks need,
# when some are missing (as root, or through sudo).
#   scripts/deps.sh --list   prints the package names, one a line
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git python3
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
    libgl-dev libx11-dev libicu-dev libsqlite3-dev libsodium-dev libopencc-dev libzint-dev libxlsxwriter-dev libzip-dev
    fonts-noto-cjk poppler-utils qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev python3-xlwt
    postgresql
    cups-daemon cups-client libcups2-dev
    xvfb openbox xdotool x11-utils
)

if [ "${1:-}" = --list ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" != 0 ]; then
    command -v sudo >/dev/null || { echo "please install as root: ${missing[*]}" >&2; exit 1; }
    sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The packaged cluster is not used: tests start their own.
