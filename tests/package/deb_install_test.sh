#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into an empty
# root and runs the installed kvaris-cli from there: the database is
# created and the shipped templates are found from the installed layout,
# never from the source or build tree.
#   deb_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/kvaris_*.deb)
[ -f "${debs[0]}" ] || fail "no kvaris_*.deb made"
deb=${debs[0]}

root="$work/root"
dpkg -x "$deb" "$root"
cli="$root/usr/bin/kvaris-cli"
[ -x "$cli" ] || fail "kvaris-cli not installed in usr/bin"

# Every library the installed programs link directly comes from a package
# the Depends field names, so that apt brings it.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depends_names=" $(sed -e 's/([^)]*)//g' -e 's/[,|]/ /g' <<<"$depends" | tr -s ' ') "
grep -q " fonts-dejavu-core " <<<"$depends_names" || fail "Depends lacks fonts-dejavu-core"
owner() {
  local p=$1 o
  for q in "$p" "/usr$p" "$(readlink -f "$p")"; do
    o=$(dpkg -S "$q" 2>/dev/null | head -n1) && [ -n "$o" ] && { echo "${o%%:*}"; return; }
  done
}
for prog in "$root"/usr/bin/*; do
  for needed in $(readelf -d "$prog" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$prog" | awk -v n="$needed" '$1 == n { print $3 } $1 ~ ("/" n "$") { print $1 }')
    [ -n "$path" ] || fail "$(basename "$prog") needs $needed, which is not found"
    pkg=$(owner "$path")
    [ -n "$pkg" ] || fail "no package owns $path"
    grep -q " ${pkg} " <<<"$depends_names" || fail "$(basename "$prog") needs $needed from $pkg, which Depends lacks"
  done
done
for f in ADV1.frf SZV1.frf template_IN20.xml template_SZV-K.xml; do
  [ -f "$root/usr/share/kvaris/$f" ] || fail "$f not installed in usr/share/kvaris"
done
# Every shipped template is in the package.
for f in "$source"/resources/reports/*.frf "$source"/resources/xml/template_*.xml; do
  [ -f "$root/usr/share/kvaris/$(basename "$f")" ] || fail "$(basename "$f") missing from the package"
done
# The Help menu's guide and rules, and every picture the guide shows.
for f in guide.md rules.md; do
  [ -f "$root/usr/share/kvaris/doc/$f" ] || fail "$f not installed in usr/share/kvaris/doc"
done
for img in $(grep -o '(images/[^)]*)' "$source/docs/guide.md" | tr -d '()'); do
  [ -f "$root/usr/share/kvaris/doc/$img" ] || fail "guide picture $img not installed"
done
# The menu entry, icon and AppStream data come with the desktop program.
share="$root/usr/share"
menu_files=("$share/applications/kvaris.desktop" "$share/icons/hicolor/scalable/apps/kvaris.svg"
            "$share/metainfo/ru.kvaris.Kvaris.metainfo.xml")
for f in "${menu_files[@]}"; do
  if [ -x "$root/usr/bin/kvaris" ]; then
    [ -f "$f" ] || fail "$(basename "$f") missing beside the desktop program"
  else
    [ ! -e "$f" ] || fail "$(basename "$f") installed without the desktop program"
  fi
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$source/packaging/kvaris.desktop" || fail "desktop entry invalid"
fi
python3 -c 'import sys, xml.etree.ElementTree as E; sys.exit(E.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' \
  "$source/packaging/kvaris.svg" || fail "icon is not an SVG image"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$source/packaging/ru.kvaris.Kvaris.metainfo.xml" || fail "metainfo invalid"
fi

# The installed program, away from the build tree, on a fresh database.
export QT_QPA_PLATFORM=offscreen HOME="$work/home"
mkdir -p "$HOME"
cd "$work"
base="$work/base"
"$cli" --base "$base" db init || fail "db init"
[ -d "$base/Codes" ] || fail "db init made no Codes folder"
"$cli" --base "$base" report empty ADV1 --pdf "$work/adv1.pdf" || fail "report empty ADV1"
[ "$(head -c 4 "$work/adv1.pdf")" = "%PDF" ] || fail "ADV1 form is not a PDF"
# A missing template is refused, so the one above came from the package.
if "$cli" --base "$base" report empty NOSUCHFORM --pdf "$work/none.pdf" 2>"$work/none.err"; then
  fail "a missing template was not refused"
fi
echo "package ok: $(basename "$deb")"
