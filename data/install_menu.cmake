# Runs at install time: CMAKE_INSTALL_PREFIX is then the prefix the files go to, whatever
# was configured. file(INSTALL) puts DESTDIR in front, as for every other installed file.
foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${GLINTRA_${dir}_SETTING}")
    set(GLINTRA_${dir} "${GLINTRA_${dir}_SETTING}")
  else()
    set(GLINTRA_${dir} "${CMAKE_INSTALL_PREFIX}/${GLINTRA_${dir}_SETTING}")
  endif()
endforeach()
# The guide's entry is a URL: a space in the prefix is written %20 there.
string(REPLACE "%" "%25" GLINTRA_DATADIR_URL "${GLINTRA_DATADIR}")
string(REPLACE " " "%20" GLINTRA_DATADIR_URL "${GLINTRA_DATADIR_URL}")
# The entries' file names hold no spaces or quotes: desktop-file IDs and Debian's checks want
# plain names. The uninstaller knows these names and those of older installations.
set(menu_dir "${GLINTRA_DATADIR}/applications/Corvane/Glintra3")
# One staging folder per destination, so installs into two places at once do not mix entries.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(stage "${GLINTRA_MENU_STAGE}/${destination}")
set(entries glintra3 glintra3-uninstall glintra3-guide)
set(templates glintra3.desktop.in uninstall.desktop.in guide.desktop.in)
foreach(entry template IN ZIP_LISTS entries templates)
  configure_file("${GLINTRA_MENU_TEMPLATES}/${template}" "${stage}/${entry}.desktop" @ONLY)
  file(INSTALL "${stage}/${entry}.desktop" DESTINATION "${menu_dir}"
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
