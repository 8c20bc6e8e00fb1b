#!/usr/bin/env bash
# The installed package as its users meet it.
#   run.sh prefix BUILD SOURCE SCRATCH VERSION CC CXX CMAKE PKG_CONFIG READELF
#     installs BUILD to a scratch prefix and moves the tree; then, with a clean
#     environment (env -i, no LD_LIBRARY_PATH), runs the tool, builds and runs
#     the examples with find_package(vframe) and a C99 program with pkg-config,
#     and compiles every installed header on its own; gst-inspect-1.0 finds the
#     GStreamer elements in the moved plugin folder.
#   run.sh subproject BUILD SOURCE SCRATCH VERSION CC CXX CMAKE PKG_CONFIG READELF
#     builds vframe with add_subdirectory, the packages of the tests, the
#     benchmarks and the tool made unfindable, and runs the examples on it.
set -euo pipefail
mode=$1 build=$2 source=$3 scratch=$4 version=$5 cc=$6 cxx=$7 cmake=$8 pkg_config=$9
readelf=${10}
clean_env=(env -i PATH=/usr/bin:/bin)
fail() { echo "FAILED: $*" >&2; exit 1; }
run_examples() {
  for e in resize_frame rotate_frame parallel_frames scale_planes; do
    echo "== $e"
    "${clean_env[@]}" "$1/$e" || fail "example $e"
  done
}

rm -rf "$scratch"
mkdir -p "$scratch"

if [ "$mode" = subproject ]; then
  "${clean_env[@]}" "$cmake" -S "$source/tests/install/subproject" -B "$scratch/host" \
    -DVFRAME_SOURCE_DIR="$source" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON >"$scratch/configure.log" \
    || { cat "$scratch/configure.log"; fail "configuring vframe as a subproject"; }
  "${clean_env[@]}" "$cmake" --build "$scratch/host" -j 4 >"$scratch/build.log" \
    || { cat "$scratch/build.log"; fail "building vframe as a subproject"; }
  run_examples "$scratch/host/examples"
  exit 0
fi

[ "$mode" = prefix ] || fail "unknown mode $mode"
stage=$scratch/stage
moved=$scratch/moved
"$cmake" --install "$build" --prefix "$stage" >/dev/null
mv "$stage" "$moved"
# Wherever the install folders put them.
lib=$(dirname "$(find "$moved" -name libvframe.so | head -1)")
tool=$(find "$moved" -path '*/bin/vframe' -type f | head -1)
plugin=$(find "$moved" -name libgstvframe.so | head -1)

echo "== layout: nothing but vframe/ on the include path, nothing naming the first prefix"
[ "$(ls "$moved/include")" = vframe ] || fail "include/ holds $(ls "$moved/include")"
if grep -rl --binary-files=text -F "$stage" "$moved"; then fail "files name the install prefix"; fi
for f in "$lib/libvframe.so" $tool $plugin; do
  runpath=$("$readelf" -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p; s/.*(RPATH).*\[\(.*\)\]/\1/p')
  case "$runpath" in
    '$ORIGIN'*) echo "$(basename "$f"): run path $runpath" ;;
    *) fail "$f has run path '$runpath'" ;;
  esac
done

if [ -n "$tool" ]; then
  echo "== the tool from the moved prefix"
  "${clean_env[@]}" "$tool" --help >/dev/null || fail "vframe --help"
fi

if [ -n "$plugin" ]; then
  echo "== gst-inspect-1.0 finds both elements in the moved plugin folder"
  for element in vframescale vframeflip; do
    inspected=$("${clean_env[@]}" GST_PLUGIN_PATH="$(dirname "$plugin")" \
      GST_REGISTRY_1_0="$scratch/registry.bin" gst-inspect-1.0 "$element") \
      || fail "gst-inspect-1.0 $element from $(dirname "$plugin")"
    grep -q "Filename *$plugin$" <<<"$inspected" || fail "gst-inspect-1.0 $element: not from $plugin"
  done
fi

echo "== find_package(vframe): the examples"
"${clean_env[@]}" "$cmake" -S "$source/examples" -B "$scratch/examples" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$moved" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror >"$scratch/examples.log" \
  || { cat "$scratch/examples.log"; fail "configuring the examples"; }
grep -qx "vframe_DIR:PATH=$lib/cmake/vframe" "$scratch/examples/CMakeCache.txt" \
  || fail "the examples did not find the moved package"
include_dirs=$(grep -h 'INTERFACE_INCLUDE_DIRECTORIES' "$lib/cmake/vframe/"vframeTargets*.cmake | sort -u)
[ "$include_dirs" = '  INTERFACE_INCLUDE_DIRECTORIES "${_IMPORT_PREFIX}/include"' ] \
  || fail "the package's include paths: $include_dirs"
grep -q "PACKAGE_VERSION \"$version\"" "$lib/cmake/vframe/vframeConfigVersion.cmake" \
  || fail "the package version is not $version"
"${clean_env[@]}" "$cmake" --build "$scratch/examples" -j 2 >>"$scratch/examples.log" \
  || { cat "$scratch/examples.log"; fail "building the examples"; }
run_examples "$scratch/examples"

echo "== pkg-config vframe: a C99 program"
pc=("${clean_env[@]}" PKG_CONFIG_LIBDIR="$lib/pkgconfig" "$pkg_config")
[ "$("${pc[@]}" --modversion vframe)" = "$version" ] || fail "pkg-config version"
cflags=$("${pc[@]}" --cflags vframe)
cflags=${cflags%% }
libdir=$("${pc[@]}" --variable=libdir vframe)
case "$cflags" in
  -I*" "*|"") fail "cflags '$cflags' are not one -I" ;;
esac
[ "$(realpath "${cflags#-I}")" = "$(realpath "$moved/include")" ] || fail "cflags '$cflags'"
expected_text=${version//./,}
# shellcheck disable=SC2046
"$cc" -std=c99 -pedantic-errors -Wall -Wextra -Werror -DVFRAME_EXPECTED_VERSION="\"$expected_text\"" \
  "$source/tests/install/c_entry_points.c" -o "$scratch/c_entry_points" \
  $("${pc[@]}" --cflags --libs vframe) -Wl,-rpath,"$libdir" || fail "compiling the C program"
"${clean_env[@]}" "$scratch/c_entry_points" || fail "the C program"

echo "== every installed header compiles on its own"
for h in "$moved/include/vframe/"*.h; do
  name=$(basename "$h")
  echo "#include <vframe/$name>" | "$cxx" -std=c++17 -Wall -Wextra -Werror -fsyntax-only $cflags \
    -x c++ - || fail "<vframe/$name> in C++"
done
echo "#include <vframe/vframe_c.h>" | "$cc" -std=c99 -pedantic-errors -Wall -Wextra -Werror \
  -fsyntax-only $cflags -x c - || fail "<vframe/vframe_c.h> in C"
echo "installed package: ok"
