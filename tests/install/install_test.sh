#!/usr/bin/env bash
# Installs the build into a fresh prefix, as a package build would, and
# checks what a desktop and a packager find there: the programs (the layering
# and site tools run on the installed sample file), the program folder's defaults, the
# desktop entry and its icons, the software centres' entry, the licence.
#
#   install_test.sh BUILD_DIR SOURCE_DIR
#
# Exit 77 tells CTest the run was skipped (a validator missing); with CI=true
# that is a failure instead.
set -u
build=$1 source=$2

skip() {
  echo "SKIPPED install_tree: $1"
  if [ "${CI:-}" = true ]; then
    echo "FAILED install_tree: the install tree must be checked in CI"
    exit 1
  fi
  exit 77
}
for tool in appstreamcli desktop-file-validate; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (bash scripts/setup.sh)"
done

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" >"$prefix/.log" 2>&1; then
  cat "$prefix/.log"
  echo "FAILED: cmake --install"
  exit 1
fi

failed=0
fail() {
  echo "FAILED: $1"
  failed=1
}

for tool in korvane korvane-sheets korvane-layers korvane-site korvane-profile; do
  [ -x "$prefix/bin/$tool" ] || fail "bin/$tool is not installed"
done
defaults="$prefix/share/korvane/programdir"
# The launcher's pictures are drawn by the build, the rest is programdir/.
diff -r -x examples -x 'splash*.png' "$source/programdir" "$defaults" ||
  fail "the program folder's defaults differ"
diff -r "$source/examples" "$defaults/examples" || fail "the sample files differ"

# The width and height of a PNG file, from its header.
pngSize() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
# A picture that must be there at its size; the name says what it is.
pictureOfSize() {
  if [ -f "$1" ]; then
    [ "$(pngSize "$1")" = "$2" ] || fail "$1 is $(pngSize "$1"), not $2"
  else
    fail "no $3"
  fi
}
# The launcher's picture at the size it is shown, and twice that for scaled screens.
pictureOfSize "$defaults/splash.png" 510x402 "splash.png in the program folder's defaults"
pictureOfSize "$defaults/splash@2x.png" 1020x804 "splash@2x.png in the program folder's defaults"
icons="$prefix/share/icons/hicolor"
for size in 48 256; do
  pictureOfSize "$icons/${size}x$size/apps/korvane.png" "${size}x$size" "${size}x$size icon"
done
[ -f "$icons/scalable/apps/korvane.svg" ] || fail "no scalable icon"

desktop="$prefix/share/applications/korvane.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"

# The id is the desktop entry's name, kept as it always was: the validator's
# advice to rename both to a reverse domain name is not taken.
metainfo="$prefix/share/metainfo/korvane.metainfo.xml"
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
  fail "the AppStream metainfo is not valid"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $(basename "$desktop")"

copyright="$prefix/share/doc/korvane/copyright"
if [ -f "$copyright" ]; then
  [ "$(head -1 "$copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "share/doc/korvane/copyright is not in the machine-readable format"
  # Its licence text is LICENSE's, a "." standing for an empty line.
  diff <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//') \
    <(sed -n '/^Permission/,$p' "$source/LICENSE") || fail "the copyright file's licence is not LICENSE"
  grep -q "^Copyright: 2027 the Korvane developers$" "$copyright" || fail "no copyright line"
else
  fail "share/doc/korvane/copyright is not installed"
fi

# The installed tool runs from the prefix on the installed sample.
out="$("$prefix/bin/korvane-layers" "$defaults/examples/CPT-SAMPLE.DAT" 2>&1)" ||
  fail "the installed korvane-layers failed: $out"
printf '%s\n' "$out" | grep -qx "$(printf 'JT1\t3,1.2,4,6')" ||
  fail "the installed korvane-layers printed: $out"

# The installed site tool finds the installed basic.dat (through a per-user
# copy of its own) and writes a workbook.
book="$(mktemp -d)"
out="$(XDG_DATA_HOME="$book/data" "$prefix/bin/korvane-site" -o "$book/site.xlsx" "$defaults/examples/CPT-SAMPLE.RLT" 2>&1)" ||
  fail "the installed korvane-site failed: $out"
[ -s "$book/site.xlsx" ] || fail "the installed korvane-site wrote no workbook: $out"
rm -rf "$book"

[ "$failed" = 0 ] && echo "install tree: complete"
exit "$failed"
