#!/usr/bin/env bash
# Prepares a fresh Debian machine: installs every package the project needs,
# builds the program in Release and runs one real conversion as a smoke check.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config git
  libgtest-dev libgmock-dev
  zlib1g-dev libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  libcairo2-dev libpng-dev libjpeg-dev libgif-dev libtiff-dev libimagequant-dev libhpdf-dev libzip-dev libxml2-dev
  libxml2-utils librsvg2-bin qpdf poppler-utils netpbm python3 python3-ezdxf python3-matplotlib python3-pil
  clang libclang-rt-14-dev clang-format hyperfine
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64
  meson ninja-build dpkg-dev
)
# Node.js may come from elsewhere than Debian (its npm then conflicts with
# Debian's): Debian's packages are taken only when there is none.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
# The Windows build (build-windows.sh) takes its libraries from Debian's
# source packages: apt needs the deb-src entries of the same release.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
sources=/etc/apt/sources.list.d/debian.sources
if [ -f "$sources" ] && ! grep -q '^Types:.*deb-src' "$sources"; then
  $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
  $SUDO apt-get update -q
elif [ ! -f "$sources" ] && ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  grep -hs '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/cvn-deb-src.list >/dev/null
  $SUDO apt-get update -q
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi

# Node.js packages for the viewer-script tests (pinned by the lock file).
if [ -f tests/js/package.json ]; then
  (cd tests/js && npm ci --no-audit --no-fund --silent)
fi

# `./setup.sh --packages` stops here: test.sh starts the Windows build as
# soon as the packages are in, while the Linux program builds.
[ "${1:-}" = "--packages" ] && exit 0

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# Smoke check: one real conversion.
sample=tests/data/samples/dxf/sample_AC1015_ascii.dxf
if [ -x build/cvn2017 ] && [ -f "$sample" ]; then
  out=$(mktemp -d)
  build/cvn2017 "$sample" "$out/sample.svg" -SVG -Q
  ls -l "$out"
  rm -rf "$out"
elif [ -x build/cvn2017 ]; then
  build/cvn2017 -F=? || true
fi
