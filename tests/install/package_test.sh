#!/usr/bin/env bash
# The Debian package: built by CPack into a temporary folder, its control fields and contents
# read with dpkg-deb, then unpacked with dpkg -x into a temporary root whose program opens the
# sample headless, with the system's libraries alone.
#
#   package_test.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
test_name=package_test
build=$(realpath "$1")
source_dir=$(realpath "$2")
. "$source_dir/tests/install/common.sh"
need cpack dpkg-deb dpkg-shlibdeps desktop-file-validate xmllint update-mime-database man groff file zcat ldd

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/quorvane_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single quorvane_*.deb: $(ls "$work/out")"
deb=${debs[0]}
version=$("$build/quorvane" --version | awk '{ print $2 }')
[ "$(basename "$deb")" = "quorvane_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb")"

# The control fields.
info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quorvane ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the program says $version"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[ -n "$(field Description)" ] || fail "the package has no Description"
depends=$(field Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libassimp5; do
  [[ ", $depends" == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
[[ "$(field Recommends)" == *zenity* ]] || fail "Recommends lacks zenity: $(field Recommends)"
grep -q 'control' <<<"$info" && grep -q 'md5sums' <<<"$info" || fail "the control archive is incomplete: $info"

# The contents: the files of the install under /usr, owned by root.
contents=$(dpkg-deb --contents "$deb")
for path in usr/bin/quorvane usr/share/applications/quorvane.desktop \
            usr/share/icons/hicolor/scalable/apps/quorvane.svg usr/share/icons/hicolor/256x256/apps/quorvane.png \
            usr/share/mime/packages/quorvane.xml usr/share/man/man1/quorvane.1.gz \
            usr/share/doc/quorvane/copyright usr/share/doc/quorvane/OFL-Terminus.txt; do
  grep -qE " root/root .* \./$path\$" <<<"$contents" || fail "the package lacks /$path"
done
[ "$(grep -c '^-' <<<"$contents")" = 8 ] || fail "the package holds other files: $contents"

# Unpacked into a root of its own, the tree is complete and the program opens the sample
# without a display, its libraries all found on the system.
root=$work/root
dpkg -x "$deb" "$root"
check_tree "$root" /usr
if ldd "$root/usr/bin/quorvane" | grep -q 'not found'; then fail "libraries are missing: $(ldd "$root/usr/bin/quorvane")"; fi
printf 'frames 2\nview %s\nsave %s\n' "$work/view.png" "$work/city.ply" |
  env -u DISPLAY -u WAYLAND_DISPLAY -u LD_LIBRARY_PATH "$root/usr/bin/quorvane" --headless --script - \
    "$source_dir/samples/city.3ds" || fail "the unpacked program failed on the sample"
file "$work/view.png" | grep -q 'PNG image data, 1520 x 980' || fail "the unpacked program drew no view"
head -c 4 "$work/city.ply" | grep -q '^ply' || fail "the unpacked program saved no object"
# dpkg itself installs it into a root of its own (no maintainer scripts run), lists it, and
# removes it without a trace.
admin=$work/dpkg-root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
: >"$admin/status"
dpkg --root="$work/dpkg-root" --force-depends --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
dpkg --root="$work/dpkg-root" -L quorvane | grep -qx /usr/bin/quorvane || fail "dpkg does not list the program"
dpkg --root="$work/dpkg-root" --force-depends --force-script-chrootless -r quorvane >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg could not remove the package"; }
[ -z "$(find "$work/dpkg-root/usr" -type f 2>/dev/null)" ] || fail "dpkg left files of the package"

# apt would install it here with its dependencies (a simulation: the system stays as it is).
if command -v apt-get >/dev/null; then
  apt-get -s -o Debug::NoLocking=true install "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt could not resolve the package's dependencies"; }
  grep -q '^Inst quorvane ' "$work/apt.log" || fail "apt would not install the package: $(cat "$work/apt.log")"
fi
echo "package_test: $(basename "$deb") built, read, unpacked, installed and run"
