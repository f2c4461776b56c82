#!/usr/bin/env bash
# Installs what building and testing Korvalinde needs on Debian 12, when missing.
# Runs as root, or through sudo.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache git
    clang libclang-rt-dev
    qt6-base-dev libgl-dev libxcb1-dev
    libfreeimage-dev libmarkdown2-dev libalglib-dev
    libjpeg62-turbo-dev libpng-dev libgif-dev libwebp-dev libseccomp-dev
    libproj-dev proj-data proj-bin gdal-bin libboost-regex-dev libcurl4-openssl-dev zlib1g-dev
    libusb-1.0-0-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core locales
    xvfb xauth xdotool
    geographiclib-tools libgeographiclib-dev icu-devtools
    gpsbabel
    imagemagick libimage-exiftool-perl netpbm
    mkgmap mkgmap-splitter
    libxml2-utils osmium-tool
    python3 python3-numpy
    poppler-utils
    gdal-bin
)

if [ "$(id -u)" -eq 0 ]; then
    SUDO=()
else
    SUDO=(sudo)
fi

# The FIT test files are written with the published FIT SDK (an npm package,
# tools/fit/sdk/): Debian's node and npm only when none is on the path.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    PACKAGES+=(nodejs npm)
fi

# The decoder's sandbox is also built and tried as a 32-bit program: the
# compiler's 32-bit libraries and a 32-bit libseccomp, from Debian's i386
# architecture.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
    PACKAGES+=(g++-multilib libseccomp-dev:i386)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${SUDO[@]}" dpkg --add-architecture i386
    fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests also run under a German locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the locale de_DE.UTF-8"
    "${SUDO[@]}" sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
    "${SUDO[@]}" locale-gen >/dev/null
fi
