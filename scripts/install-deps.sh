#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run.
# Run as root; packages already installed are skipped, so running it twice is harmless.
# Usage: install-deps.sh [build|fuzz|bench]
set -euo pipefail

# The group "fuzz" adds what `make fuzz` needs and nothing else does: clang with
# libFuzzer's runtime, and the symbolizer for readable crash reports. The group "bench"
# adds what `make bench` needs: the reference 2D runtime that runs bench/love-bunnymark.
group="${1:-build}"
case "$group" in
build)
  packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev libglm-dev
    xvfb xauth fonts-dejavu-core libxtst-dev libexpat1-dev
    # engine libraries
    liblua5.1-0-dev libtinyxml-dev libphysfs-dev libpng-dev zlib1g-dev
    libfreetype-dev libvorbis-dev libogg-dev libopenal-dev
    libbox2d-dev libbullet-dev libchipmunk-dev
    libglew-dev libglu1-mesa-dev libgl1-mesa-dri libsdl2-dev
  )
  ;;
fuzz)
  packages=(clang-14 libclang-rt-14-dev llvm-14)
  ;;
bench)
  packages=(love)
  ;;
*)
  echo "install-deps: unknown group '$group' (build, fuzz or bench)" >&2
  exit 1
  ;;
esac

# One query for every package (a package dpkg does not know is simply not listed).
declare -A installed=()
while read -r name; do
  installed[$name]=1
done < <(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" 2>/dev/null \
  | sed -n 's/^install ok installed //p')
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
