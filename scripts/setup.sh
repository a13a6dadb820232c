#!/usr/bin/env bash
# Installs the system packages the project needs. Idempotent: installs only what is missing.
set -euo pipefail

packages=(
    build-essential
    clang
    libclang-rt-14-dev
    cmake
    ninja-build
    ccache
    mold
    pkg-config
    git
    clang-format-14
    googletest
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libtinyxml2-dev
    libexpat1-dev
    rapidjson-dev
    libjsoncpp-dev
    uthash-dev
    hyperfine
    libvips-tools
    bc
    util-linux
    libglm-dev
    libgles-dev
    libegl-dev
    libglfw3-dev
    libx11-dev
    libxtst-dev
    libcairo2-dev
    libpango1.0-dev
    fontconfig
    fonts-dejavu-core
    fonts-urw-base35
    libimage-exiftool-perl
    mesa-utils
    xvfb
    x11-apps
    xdotool
    libegl-mesa0
    libgl1-mesa-dri
    openssl
    libssl-dev
    libturbojpeg0-dev
    libpng-dev
    libjpeg-dev
    libtiff-dev
    libwebp-dev
    webp
    libtiff-tools
    zlib1g-dev
    libdeflate-dev
    libjpeg-turbo-progs
    imagemagick
    librsvg2-bin
    tiled
    pngcheck
    jq
    tzdata
    xdg-utils
    chromium
    libpoppler-cpp-dev
    poppler-utils
    libreoffice-impress
    libreoffice-writer
    libreoffice-calc
    libopenal-dev
    libavformat-dev
    libavcodec-dev
    libswresample-dev
    libswscale-dev
    libavutil-dev
    sox
    socat
    libplist-utils
    ffmpeg
    curl
    libboost-dev
    iproute2
    libplist-dev
    libminizip-dev
    python3
    wget
    zip
    unzip
    libxml2-utils
    tshark
    libcurl4-openssl-dev
    libsecret-1-dev
    gnome-keyring
    nginx
    wrk
    apache2-utils
    dbus
    avahi-daemon
    avahi-utils
    libavahi-client-dev
    protobuf-compiler
    glslang-tools
    libxxhash-dev
    xxhash
    libpixman-1-dev
    apitrace
    pango1.0-tools
    libstb-dev
    libenet-dev
    libfreetype-dev
    libharfbuzz-bin
    python3-scipy
    python3-numpy
    python3-fonttools
    qpdf
)

# The compiler cache lives in ccache's own folder (outside every clone) and is shared by them.
configure_ccache() {
    if command -v ccache >/dev/null 2>&1 && ! ccache -p 2>/dev/null | grep -q '^(.*ccache.conf) max_size'; then
        ccache --max-size=20G >/dev/null
    fi
}

# One dpkg-query for every package: a start on a set-up machine costs a few milliseconds.
declare -A installed=()
while read -r name state; do
    [ "$state" = "install ok installed" ] && installed["${name%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    configure_ccache
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "setup: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Package lists read in the last day are used as they are (an update costs a minute or more); an
# install that fails on them updates them and tries once more.
apt_update() { "${as_root[@]}" apt-get update -qq >/dev/null; }
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*_Packages*' -mmin -1440 2>/dev/null | head -1)" ]; then
    apt_update
fi
# Packages must not start their services here (avahi-daemon would announce on the real network):
# the tests start what they need inside a namespace.
guard=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
    guard=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | "${as_root[@]}" tee "$guard" >/dev/null
    "${as_root[@]}" chmod 755 "$guard"
fi
status=0
apt_install() { "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
apt_install 2>/dev/null || { apt_update && apt_install; } || status=$?
[ -n "$guard" ] && "${as_root[@]}" rm -f "$guard"
configure_ccache
exit $status
