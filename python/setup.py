"""Builds vframe's one extension module against the installed libvframe, which
pkg-config finds (PKG_CONFIG_PATH=<prefix>/lib/pkgconfig for a prefix of your
own); the module keeps the library's folder as its run path."""

import os
import shlex
import subprocess

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup


def pkg_config(*args):
    try:
        done = subprocess.run(["pkg-config", *args, "vframe"], check=True, text=True,
                              capture_output=True)
    except FileNotFoundError:
        raise SystemExit("vframe: pkg-config not found (Debian: pkg-config)")
    except subprocess.CalledProcessError as e:
        raise SystemExit("vframe: pkg-config does not find libvframe; install it "
                         "(cmake --install build --prefix PREFIX) and, for a PREFIX of your "
                         "own, set PKG_CONFIG_PATH=PREFIX/lib/pkgconfig\n" + e.stderr)
    return done.stdout.strip()


version = pkg_config("--modversion")
include_dir = os.path.normpath(pkg_config("--variable=includedir"))
lib_dir = os.path.normpath(pkg_config("--variable=libdir"))
libraries = [flag[2:] for flag in shlex.split(pkg_config("--libs-only-l"))]

module = Pybind11Extension(
    "vframe._vframe",
    ["src/vframe_module.cpp"],
    include_dirs=[os.path.join(include_dir, "vframe")],
    library_dirs=[lib_dir],
    libraries=libraries,
    runtime_library_dirs=[lib_dir],
    define_macros=[("VFRAME_PYTHON_VERSION", f'"{version}"')],
    cxx_std=17,
)

setup(version=version, ext_modules=[module], cmdclass={"build_ext": build_ext})
