#!/usr/bin/env bash
# The package as a user installs it: the build installed to a prefix of its
# own, then pip install --no-build-isolation --no-index of python/ into a
# virtual environment that sees Debian's packages (numpy, setuptools,
# pybind11), offline, against that prefix through pkg-config; then the calls'
# tests on the installed package, from a folder outside both trees.
#   pip_install.sh BUILD SOURCE SCRATCH PYTHON CMAKE
set -euo pipefail
build=$1 source=$2 scratch=$3 python=$4 cmake=$5
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "pip_install: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" \
  || { cat "$scratch/install.log"; fail "cmake --install"; }
cp -r "$source/python" "$scratch/package"  # pip builds in the folder it is given
"$python" -m venv --system-site-packages "$scratch/venv" || fail "python3 -m venv (python3-venv)"
PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig" PIP_NO_CACHE_DIR=1 \
  "$scratch/venv/bin/pip" install --no-build-isolation --no-index "$scratch/package" \
  >"$scratch/pip.log" 2>&1 || { cat "$scratch/pip.log"; fail "pip install"; }

cd "$scratch"
env -u PYTHONPATH "$scratch/venv/bin/python" - "$scratch/prefix" <<'PY'
import os, sys
import vframe
prefix = os.path.realpath(sys.argv[1])
module = os.path.realpath(vframe._vframe.__file__)
assert module.startswith(os.path.realpath(sys.prefix)), module
with open("/proc/self/maps") as maps:
    loaded = {os.path.realpath(l.split()[-1]) for l in maps if "/libvframe.so" in l}
assert loaded and all(p.startswith(prefix + "/") for p in loaded), loaded
print("vframe", vframe.__version__, "from", module, "on", *loaded)
PY
env -u PYTHONPATH PYTHONDONTWRITEBYTECODE=1 "$scratch/venv/bin/python" -m pytest -q \
  -p no:cacheprovider "$source/tests/python/test_frames.py" "$source/tests/python/test_calls.py"
