# `make package`: a Debian package of what `make install` puts in place. dpkg-shlibdeps
# names the libraries' packages (Qt, libgsf, libjpeg, libesedb, libsqlite3); the plug-ins Qt
# loads at run time are no linked library, so they are named here (Qt's SQLite driver reads a
# Windows.db). The ESE reader program goes to libexec/glintra3 with the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glintra3)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer and recovery tool for Windows thumbnail caches")
set(CPACK_PACKAGE_INSTALL_DIRECTORY glintra3)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Corvane <support@corvane.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins, libqt6sql6-sqlite, shared-mime-info")
include(CPack)
