#!/usr/bin/env bash
# Installs every Debian package the client needs to build, run and test.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

PACKAGES=(
  # Toolchain and build
  build-essential cmake ninja-build ccache pkg-config clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Independent JSON parsers used only by tests and benchmarks
  nlohmann-json3-dev rapidjson-dev libsimdjson-dev
  # Logging, text, time
  libspdlog-dev libfmt-dev libicu-dev libhowardhinnant-date-dev
  # Network
  libcurl4-openssl-dev libssl-dev libboost1.81-dev
  # Pictures and icons
  libstb-dev libwebp-dev libturbojpeg0-dev libpng-dev librsvg2-dev libcairo2-dev
  # Window, GUI, fonts
  libsdl2-dev libimgui-dev libgl-dev libgl1-mesa-dri libfreetype-dev
  fonts-inter fonts-noto-color-emoji
  fonts-dejavu-core
  # The Unicode emoji data that the emoji code table is written from
  unicode-data
  # Calls
  libopus-dev libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice libnice-dev
  gstreamer1.0-tools
  # Desktop integration
  libglib2.0-dev libsecret-1-dev libnotify-dev dbus dbus-x11 gnome-keyring libsecret-tools
  # Opening links (xdg-open) and checking the desktop entries in tests
  xdg-utils desktop-file-utils
  # Test service and test harnesses
  python3 python3-aiohttp python3-dbus python3-gi xvfb xauth iproute2 util-linux
  python3-pytest python3-cryptography x11-utils
  # The stand-in service draws its emoji pictures from the colour emoji font
  python3-pil
  # The call tests: control calls to the stand-in from inside their private network
  curl
  # The program benchmarks: driving the window and looking at the heap
  xdotool heaptrack
  # The call test against a browser peer (headless)
  chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=()
[[ $(id -u) -eq 0 ]] || SUDO=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=300 update -qq
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
