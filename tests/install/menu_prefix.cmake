cmake_minimum_required(VERSION 3.25)
# Installs the menu component into two prefixes, neither the configured one, and reads back
# what the entries name.
function(check_prefix prefix)
  file(REMOVE_RECURSE "${prefix}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --component menu
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install into ${prefix} failed: ${out}${err}")
  endif()
  set(menu "${prefix}/share/applications/Corvane/Glintra3")
  file(GLOB entries RELATIVE "${menu}" "${menu}/*")
  list(SORT entries)
  if(NOT entries STREQUAL "glintra3-guide.desktop;glintra3-uninstall.desktop;glintra3.desktop")
    message(FATAL_ERROR "menu entries: ${entries}")
  endif()
  string(REPLACE " " "%20" url_prefix "${prefix}")
  set(expected
    "glintra3.desktop|Exec=\"${prefix}/bin/Glintra3\" %f"
    "glintra3-uninstall.desktop|Exec=\"${prefix}/bin/UninstallGlintra3\""
    "glintra3-guide.desktop|URL=file://${url_prefix}/share/glintra3/Glintra3.html")
  foreach(pair IN LISTS expected)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 entry)
    list(GET pair 1 line)
    file(STRINGS "${menu}/${entry}" lines)
    if(NOT line IN_LIST lines)
      message(FATAL_ERROR "${entry} lacks '${line}':\n${lines}")
    endif()
    if(NOT "${CONFIGURED}" STREQUAL "${prefix}" AND lines MATCHES "${CONFIGURED}/")
      message(FATAL_ERROR "${entry} names the configured prefix ${CONFIGURED}:\n${lines}")
    endif()
  endforeach()
endfunction()

check_prefix("${WORK}/first")
# A prefix with a space in it stays whole in the quoted command.
check_prefix("${WORK}/second prefix")
file(REMOVE_RECURSE "${WORK}")
