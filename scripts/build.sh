#!/usr/bin/env bash
# Installs what is missing, configures build/ where needed and builds into
# it: everything, or only the targets named (scripts/start.sh names the
# program's own, tovrin_program).
#
# cmake configures the tree when build/ has none, or when the set of
# CMakeLists.txt and cmake/*.cmake files has changed since it last did (a
# folder joins the build by having a CMakeLists.txt), or the set of sources
# that declare a Qt meta-object (cmake/Moc.cmake gives moc only to their
# targets). A change inside a CMakeLists.txt needs no configure here: the
# build runs cmake again by itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
bash "$top/scripts/setup.sh"
configured_by() {
  cd "$top"
  find . -path ./build -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print |
    LC_ALL=C sort
  { grep -rlE --exclude-dir=build --exclude-dir=.git --include='*.h' --include='*.hh' \
      --include='*.hpp' --include='*.hxx' --include='*.cpp' 'Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc_|\.moc' . ||
      true; } | LC_ALL=C sort
}
lists=$(configured_by)
if [ ! -f "$build/CMakeCache.txt" ] || { [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; } ||
   [ "$lists" != "$(cat "$build/.configured-lists" 2>/dev/null)" ]; then
  # A new build folder is made for Ninja: when most compiles come from the
  # compiler cache, Make's own helper processes (a cmake for each message and
  # each target's dependencies) took a third of the build. A folder made
  # before keeps the generator it was made with.
  generator=()
  [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
  cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  printf '%s\n' "$lists" >"$build/.configured-lists"
fi
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}" -j"$(nproc)"
