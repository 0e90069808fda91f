# Installation of the shared files and the Debian package.
#
#   cmake --install build --prefix /usr/local
#   cpack --config build/CPackConfig.cmake -G DEB -B build/package
#
# bin/zelvar, bin/zelvar-render        the window and the command-line renderer
# bin/zelvar-desktop                   launcher used by the desktop entry: a
#                                      per-user folder ($HOME/Zelvar) holding a
#                                      copy of COLOR.DAT, then zelvar in it
# share/zelvar/COLOR.DAT               the shipped colour data file
# share/applications/zelvar.desktop    the desktop menu entry
# share/icons/hicolor/32x32/apps/zelvar.png (and share/pixmaps) the icon,
#                                      drawn at build time (src/CMakeLists.txt)

include(GNUInstallDirs)

set(ZELVAR_COLOR_DATA ${PROJECT_SOURCE_DIR}/data/COLOR.DAT)
if(EXISTS ${ZELVAR_COLOR_DATA})
  install(FILES ${ZELVAR_COLOR_DATA} DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvar)
else()
  message(WARNING "data/COLOR.DAT is missing: the package will not ship a colour data file")
endif()

if(ZELVAR_BUILD_GUI)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/zelvar-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/zelvar.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

set(CPACK_PACKAGE_NAME zelvar)
set(CPACK_PACKAGE_VENDOR "Zelvar developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zelvar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fast, exact escape-time fractal viewer for z^n + C")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Zelvar draws the escape-time picture of z <- z^n + C (n = 2, 3, 4 or 6)\n"
  "over a chosen rectangle of the complex plane, column by column, in a\n"
  "desktop window, and saves it as a BMP file. Every pixel is computed with\n"
  "the same IEEE double operations in the same order, so pictures are exact\n"
  "and repeatable. The package also holds zelvar-render, a command-line\n"
  "renderer that writes the same pictures without a display, as PNG files\n"
  "that keep their view (to render it again at any size) or as BMP files.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY zelvar)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_NAME zelvar)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelvar developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Runtime libraries (Qt 6, libpng, libstdc++, ...) found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows ask for a Japanese-capable Gothic font; IPAPGothic stands in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic")

include(CPack)
