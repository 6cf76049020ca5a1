#!/usr/bin/env bash
# Refreshes the desktop's caches of MIME types, desktop entries and icons under a prefix after
# an install or uninstall there, so that the file manager offers (or stops offering) the program
# for mesh files. Tools that are missing and folders that do not exist are passed over.
#
#   tools/refresh-desktop-caches.sh PREFIX
prefix=${1:?usage: refresh-desktop-caches.sh PREFIX}
share=$prefix/share
if command -v update-mime-database >/dev/null && [ -d "$share/mime/packages" ]; then
  update-mime-database "$share/mime" || true
fi
if command -v update-desktop-database >/dev/null && [ -d "$share/applications" ]; then
  update-desktop-database -q "$share/applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [ -f "$share/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q -t -f "$share/icons/hicolor" || true
fi
