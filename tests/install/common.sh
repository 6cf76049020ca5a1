# What the install and package tests share: their tools, a temporary folder, and the checks of
# an installed tree (the desktop entry, the MIME types, the icons, the manual page, the program).
# Sourced by install_test.sh and package_test.sh.

need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "$test_name: $tool is not installed (tools/install-deps.sh installs it)" >&2
      exit 1
    fi
  done
}

fail() {
  echo "$test_name: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The mesh types the program reads, as the desktop entry lists them; the first four are defined
# by the program's own MIME file.
OWN_TYPES="image/x-3ds model/x-asc-mesh model/x-ply model/x-off"
ALL_TYPES="$OWN_TYPES model/obj model/stl model/gltf+json model/gltf-binary"

# check_tree ROOT PREFIX: every installed file under ROOT/PREFIX, and what each must hold.
check_tree() {
  local root=$1 prefix=$2
  local share=$root$prefix/share
  local files=(
    "$root$prefix/bin/quorvane"
    "$share/applications/quorvane.desktop"
    "$share/icons/hicolor/scalable/apps/quorvane.svg"
    "$share/icons/hicolor/256x256/apps/quorvane.png"
    "$share/mime/packages/quorvane.xml"
    "$share/man/man1/quorvane.1.gz"
    "$share/doc/quorvane/copyright"
    "$share/doc/quorvane/OFL-Terminus.txt"
  )
  for file in "${files[@]}"; do [ -f "$file" ] || fail "missing ${file#"$root"}"; done
  [ -x "$root$prefix/bin/quorvane" ] || fail "the program is not executable"

  # The desktop entry: valid, and opening a file by its name with the program on the PATH.
  local entry=$share/applications/quorvane.desktop
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
  for line in "Type=Application" "Name=Quorvane" "GenericName=3D mesh viewer" "Exec=quorvane %f" \
              "Icon=quorvane" "Terminal=false" "Categories=Graphics;3DGraphics;Viewer;"; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks '$line'"
  done
  grep -q '^Comment=.' "$entry" || fail "the desktop entry has no Comment"
  local mime_line
  mime_line=$(grep '^MimeType=' "$entry") || fail "the desktop entry has no MimeType"
  for type in $ALL_TYPES; do
    [[ ";${mime_line#MimeType=}" == *";$type;"* ]] || fail "the desktop entry does not list $type"
  done

  # The MIME types: well-formed, accepted by update-mime-database beside the system's types, and
  # with the globs and magic the file manager needs.
  local xml=$share/mime/packages/quorvane.xml
  xmllint --noout "$xml" || fail "the MIME file does not parse"
  for type in $OWN_TYPES; do
    [ "$(xmllint --xpath "count(//*[local-name()='mime-type'][@type='$type'])" "$xml")" = 1 ] ||
      fail "the MIME file does not define $type"
  done
  [ "$(xmllint --xpath "string(//*[@type='image/x-3ds']//*[local-name()='match']/@value)" "$xml")" = 0x4d4d ] ||
    fail "the .3ds type lacks its magic 0x4D4D"
  mkdir -p "$work/mime/packages"
  cp "$xml" "$work/mime/packages/"
  if [ -f /usr/share/mime/packages/freedesktop.org.xml ]; then
    cp /usr/share/mime/packages/freedesktop.org.xml "$work/mime/packages/"
  fi
  local report
  report=$(XDG_DATA_HOME=$work update-mime-database "$work/mime" 2>&1) || fail "update-mime-database refused the types: $report"
  [ -z "$report" ] || fail "update-mime-database warned: $report"
  for glob in "image/x-3ds:\*.3ds" "model/x-asc-mesh:\*.asc" "model/x-ply:\*.ply" "model/x-off:\*.off"; do
    grep -q ":$glob" "$work/mime/globs2" || fail "no glob $glob in the MIME database"
  done
  for type in image/x-3ds model/x-asc-mesh model/x-ply; do
    grep -qaF ":$type]" "$work/mime/magic" ||
      fail "no magic of $type in the MIME database"
  done
  rm -rf "$work/mime"

  # The icons: a 256x256 PNG and a well-formed SVG.
  file "$share/icons/hicolor/256x256/apps/quorvane.png" | grep -q 'PNG image data, 256 x 256' ||
    fail "the PNG icon is not 256x256"
  xmllint --noout "$share/icons/hicolor/scalable/apps/quorvane.svg" || fail "the SVG icon does not parse"

  # The manual page renders without a warning and has its sections.
  local page=$share/man/man1/quorvane.1.gz warnings text
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warned: $warnings"
  warnings=$(zcat "$page" | groff -ww -man -z 2>&1)
  [ -z "$warnings" ] || fail "groff warned: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "KEYS AND BUTTONS" "SCRIPT COMMANDS" FILES "EXIT STATUS"; do
    grep -qx "$section" <<<"$text" || fail "the manual page has no section $section"
  done
  for option in --headless --screen --script --help --version; do
    grep -q -- "$option" <<<"$text" || fail "the manual page does not name $option"
  done

  # The licences.
  grep -q "SIL OPEN FONT LICENSE Version 1.1" "$share/doc/quorvane/OFL-Terminus.txt" ||
    fail "the font licence is not the OFL"
  grep -q "OFL-Terminus.txt" "$share/doc/quorvane/copyright" || fail "the copyright file does not name the font licence"

  # The program runs from the tree and says which version it is.
  "$root$prefix/bin/quorvane" --version | grep -qE '^quorvane [0-9]+\.[0-9]+\.[0-9]+' ||
    fail "the installed program does not print its version"
}
