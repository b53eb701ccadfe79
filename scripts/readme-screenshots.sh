#!/usr/bin/env bash
# Makes the README's pictures from the end-to-end run's pictures of the
# program as it is: run `bash scripts/test.sh -R EndToEnd` (as root) first.
# The run's screen is 1280x800, the main window centred on it at 190,68
# (900x664); each picture is cut to the window it shows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
shots=$top/build/tests/endtoend/screenshots
out=$top/docs/screenshots
recover=$shots/RecoverBringsBackTheDeletedFilesByteExact
renamer=$shots/TheRenamerGivesContentNamesAndLosesNothing
for needed in "$recover" "$renamer"; do
  [ -d "$needed" ] || { echo "no pictures in $needed: run the EndToEnd tests first" >&2; exit 1; }
done
main=900x664+190+68
cut() {  # SOURCE GEOMETRY NAME
  convert "$1" -crop "$2" +repage -colors 256 "PNG8:$out/$3.png"
}
cut "$recover/01-password-window.png" "$main" password-window
cut "$recover/02-main-window.png" "$main" choose-a-mode
cut "$recover/03-device-chosen.png" "$main" choose-the-card
cut "$recover/06-run-ended.png" 510x452+375+148 files-saved
cut "$renamer/07-renamed.png" 520x155+0+0 renamer
