# What a scanner benchmark begins with, sourced by it:
#   source "$(dirname "$0")/prologue.sh" NAME TOOL PACKAGE
# builds the tree, checks that the peer or helper TOOL is installed (from
# the Debian package PACKAGE), and sets `top` (the source tree), `resources`
# (the built tools and their definitions) and `work` (a folder of its own
# under /tmp, named after NAME, removed when the benchmark ends).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bash "$top/scripts/build.sh" >/dev/null
command -v "$2" >/dev/null || { echo "bench: $2 is missing (Debian package $3)"; exit 1; }
resources="$top/build/Tovrin.app/Contents/Resources"
work=$(mktemp -d "/tmp/mennick-$1-XXXXXX")
trap 'rm -rf "$work"' EXIT
