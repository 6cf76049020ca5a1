# What `make install` puts in place and `make package` packs: the program, its desktop entry,
# icons, MIME types, manual page and licences, under the usual folders of the prefix.
include(GNUInstallDirs)

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/quorvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/icons/quorvane-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME quorvane.png)
install(FILES data/quorvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quorvane.xml)

# Manual pages go out compressed, with no name or time stamp in the header, so that the package
# comes out the same from the same sources.
configure_file(data/quorvane.1.in ${CMAKE_BINARY_DIR}/quorvane.1 @ONLY)
set(QUORVANE_MAN_PAGE ${CMAKE_BINARY_DIR}/quorvane.1.gz)
add_custom_command(OUTPUT ${QUORVANE_MAN_PAGE}
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/quorvane.1 > ${QUORVANE_MAN_PAGE}
  DEPENDS ${CMAKE_BINARY_DIR}/quorvane.1
  COMMENT "Compressing the manual page")
add_custom_target(quorvane_man_page ALL DEPENDS ${QUORVANE_MAN_PAGE})
install(FILES ${QUORVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES data/copyright LICENSES/OFL-Terminus.txt DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvane)

# The record of the last install, for `make uninstall`: the paths of its files, under DESTDIR
# when one was set. CMake's own manifest will not do, since every run of CPack rewrites it with
# the files of the package's staging folder. QUORVANE_INSTALL_RECORD in the environment puts the
# record elsewhere (the install test does, so as to leave a real install's record alone).
set(QUORVANE_INSTALL_RECORD ${CMAKE_BINARY_DIR}/install_record.txt)
install(CODE "set(record \"${QUORVANE_INSTALL_RECORD}\")")
install(CODE [[
  if(DEFINED ENV{QUORVANE_INSTALL_RECORD})
    set(record "$ENV{QUORVANE_INSTALL_RECORD}")
  endif()
  if(NOT "$ENV{DESTDIR}" MATCHES "/_CPack_Packages/")
    set(lines)
    foreach(file ${CMAKE_INSTALL_MANIFEST_FILES})
      string(APPEND lines "$ENV{DESTDIR}${file}\n")
    endforeach()
    file(WRITE "${record}" "${lines}")
  endif()
]])
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${QUORVANE_INSTALL_RECORD} -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files")

# The Debian package (`make package`): installed under /usr, libraries found by dpkg-shlibdeps,
# the dialog program recommended since a window without a file on the command line asks for one.
set(QUORVANE_MAINTAINER "Quorvane developers <quorvane@invalid>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time software 3D renderer and triangle-mesh viewer")
set(CPACK_PACKAGE_DESCRIPTION "Quorvane loads a triangle mesh (.3ds, .asc, OBJ, PLY, STL, OFF, glTF), \
shows it turning in one of 22 drawing modes rasterised by its own code on several threads, \
changes it with mesh tools and two editors, with undo and redo, and saves it: in its on-screen pose as object.3ds and object.asc, or in the file's own units as .3ds, .asc, .obj, .ply or .stl.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity | kdialog")
include(CPack)
