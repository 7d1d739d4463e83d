cmake_minimum_required(VERSION 3.25)
# Reads every #include "..." under src/ and fails on one that runs against the layer order.
# Usage: cmake -DSRC=<src folder> -P check_layers.cmake
#
# Layers from the bottom up, one per entry; folders in one entry (comma-separated) are
# siblings. A file may include headers of its own folder and of lower layers, never of a
# sibling or of a layer above. Includes are rooted at src/ ("formats/ole/compound_file.h").
set(LAYERS
  "core"
  "formats/ole,formats/image"
  "formats/thumbsdb,formats/thumbcache,formats/searchdb,formats/recyclebin"
  "i18n"
  "model"
  "shell"
  "viewer"
  "carve,extract,search"
  "app,cli,edb_reader"
)
# The uninstaller links nothing of the library: it includes only its own headers.
set(ISOLATED "uninstall")

set(FOLDERS "")
set(rank 0)
foreach(layer IN LISTS LAYERS)
  math(EXPR rank "${rank} + 1")
  string(REPLACE "," ";" members "${layer}")
  foreach(folder IN LISTS members)
    list(APPEND FOLDERS "${folder}")
    string(REPLACE "/" "_" key "${folder}")
    set(RANK_${key} ${rank})
  endforeach()
endforeach()
foreach(folder IN LISTS ISOLATED)
  list(APPEND FOLDERS "${folder}")
endforeach()

# The folder a path (relative to src/) belongs to: the longest listed folder that prefixes it.
function(folder_of path out)
  set(best "")
  foreach(folder IN LISTS FOLDERS)
    string(LENGTH "${folder}" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    string(LENGTH "${path}" plen)
    if(head STREQUAL folder AND plen GREATER n)
      string(SUBSTRING "${path}" ${n} 1 sep)
      string(LENGTH "${best}" blen)
      if(sep STREQUAL "/" AND n GREATER blen)
        set(best "${folder}")
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE SOURCES RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(FAULTS 0)
foreach(source IN LISTS SOURCES)
  folder_of("${source}" from)
  if(from STREQUAL "")
    message(SEND_ERROR "${source}: lies in no listed folder")
    math(EXPR FAULTS "${FAULTS} + 1")
    continue()
  endif()
  string(REPLACE "/" "_" fromkey "${from}")
  file(STRINGS "${SRC}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" target "${line}")
    folder_of("${target}" to)
    if(to STREQUAL "" OR NOT EXISTS "${SRC}/${target}")
      message(SEND_ERROR "${source}: include \"${target}\" is not rooted at src/")
      math(EXPR FAULTS "${FAULTS} + 1")
    elseif(to STREQUAL from)
      # its own folder
    elseif(from IN_LIST ISOLATED OR to IN_LIST ISOLATED)
      message(SEND_ERROR "${source}: includes \"${target}\" across the uninstaller's boundary")
      math(EXPR FAULTS "${FAULTS} + 1")
    else()
      string(REPLACE "/" "_" tokey "${to}")
      if(NOT RANK_${tokey} LESS RANK_${fromkey})
        message(SEND_ERROR "${source}: includes \"${target}\" of ${to}, which is not below ${from}")
        math(EXPR FAULTS "${FAULTS} + 1")
      endif()
    endif()
  endforeach()
endforeach()
if(FAULTS GREATER 0)
  message(FATAL_ERROR "${FAULTS} include(s) against the layer order")
endif()
list(LENGTH SOURCES count)
message(STATUS "${count} files follow the layer order")
