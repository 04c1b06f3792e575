#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing, and the
# npm font package of the sample content into .deps/npm (git-ignored).
# Idempotent and quiet when everything is present.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  git cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-image-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-dejavu-core
  libcjson-dev
  # the HTTP client, and the local stand-in of the services with its throw-away certificates
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev openssl
  # content packages (ZIP archives)
  libminizip-dev
  openjdk-17-jdk-headless
  # sample content: pictures from SVG, synthesised sounds, fonts
  librsvg2-bin sox lame espeak-ng fonts-font-awesome libxml2-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Any Node.js with npm will do (it may come from elsewhere than Debian); Debian's otherwise.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
  elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
    as_root=(sudo)
  else
    echo "setup: these Debian packages are missing; install them as root with:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source Sans Pro (SIL Open Font License) for the sample content; content/CMakeLists.txt reads
# it from here. Runs as the calling user: it writes only inside the project.
npm_prefix="$root/.deps/npm"
font_pkg="$npm_prefix/node_modules/source-sans-pro/package.json"
if [ ! -f "$font_pkg" ] || ! grep -q '"version": *"3\.' "$font_pkg"; then
  echo "setup: installing the npm package source-sans-pro@3 into .deps/npm" >&2
  npm install --prefix "$npm_prefix" --no-audit --no-fund --loglevel=error source-sans-pro@3 >/dev/null
fi
