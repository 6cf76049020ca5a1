#!/usr/bin/env bash
# The install rules: install into a temporary DESTDIR, check every file and what it holds, then
# uninstall and check that nothing is left. The install's record goes to the temporary folder, so
# the record of a real install from the same build stays as it was.
#
#   install_test.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
test_name=install_test
build=$(realpath "$1")
source_dir=$(realpath "$2")
. "$source_dir/tests/install/common.sh"
need cmake desktop-file-validate xmllint update-mime-database man groff file zcat

export QUORVANE_INSTALL_RECORD=$work/record.txt
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr/local >"$work/install.log" ||
  { cat "$work/install.log" >&2; fail "the install failed"; }
check_tree "$root" /usr/local
[ "$(wc -l <"$QUORVANE_INSTALL_RECORD")" = 8 ] || fail "the install's record does not hold its 8 files"
grep -qxF "$root/usr/local/bin/quorvane" "$QUORVANE_INSTALL_RECORD" || fail "the record lacks the program's path under DESTDIR"

# Another prefix lands where it is told.
DESTDIR=$work/other cmake --install "$build" --prefix /opt/quorvane >/dev/null
[ -x "$work/other/opt/quorvane/bin/quorvane" ] || fail "the install ignored its prefix"

# The uninstall takes away every file of the last install (under /opt) and its record...
cmake -DRECORD="$QUORVANE_INSTALL_RECORD" -P "$source_dir/cmake/uninstall.cmake" >/dev/null
left=$(find "$work/other" -type f)
[ -z "$left" ] || fail "the uninstall left: $left"
[ ! -e "$QUORVANE_INSTALL_RECORD" ] || fail "the uninstall kept its record"
[ ! -e "$work/other/opt/quorvane/share/doc/quorvane" ] || fail "the uninstall kept the documentation folder"
# ... and without a record says so and fails.
if cmake -DRECORD="$QUORVANE_INSTALL_RECORD" -P "$source_dir/cmake/uninstall.cmake" >/dev/null 2>&1; then
  fail "an uninstall without a record succeeded"
fi

# The first tree, installed again and taken away again.
DESTDIR=$root cmake --install "$build" --prefix /usr/local >/dev/null
cmake -DRECORD="$QUORVANE_INSTALL_RECORD" -P "$source_dir/cmake/uninstall.cmake" >/dev/null
left=$(find "$root" -type f)
[ -z "$left" ] || fail "the uninstall left: $left"
echo "install_test: installed, checked and uninstalled"
