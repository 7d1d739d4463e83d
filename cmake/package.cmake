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
# The summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Glintra3 lists, shows and extracts the thumbnails Windows keeps in Thumbs.db,
thumbcache_*.db, iconcache_*.db and *_idx.db files, with their original names,
dates and stored checksums; it carves JPEG images out of any file or disk,
finds cache files in folder trees and names cache entries through the Windows
Search database. glintra3-cli does the same without a display.")
# The programs ship stripped; their symbols go to glintra3-dbgsym (a .ddeb beside the .deb),
# which the package's build ID ties to them.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Folders 0755 whatever the builder's umask, as Debian wants them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
include(CPack)
