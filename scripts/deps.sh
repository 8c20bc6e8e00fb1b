#!/usr/bin/env bash
# Installs the Debian packages vframe needs to build and test, when missing.
# Extra package names given as arguments are installed too (e.g. the peers
# for the speed table).
set -euo pipefail

packages=(cmake make g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libcli11-dev libpng-dev ffmpeg
          libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
          gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav "$@")
# The Python package (pybind11 module, pip build in a virtual environment), its
# tests (pytest) and the Dask example (dask.distributed).
packages+=(python3-dev python3-numpy pybind11-dev python3-pybind11 python3-setuptools python3-venv
           python3-pytest python3-distributed)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
