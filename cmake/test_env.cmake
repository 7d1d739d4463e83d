# Every test runs with HOME, the XDG folders and the temporary folder inside the build tree, so
# that no test can reach the real user's settings, menus, MIME database or temporary folder: the
# viewer registers itself on its first start, and a test that starts it would otherwise do so for
# the developer. `private_home.setup` empties these folders before the tests, and
# `private_home.check` fails when a test was registered without them or when one of this
# program's files turned up in the real home or temporary folder while the tests ran.
set(GLINTRA_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(GLINTRA_TEST_ENV
  "HOME=${GLINTRA_TEST_HOME}/home"
  "XDG_CONFIG_HOME=${GLINTRA_TEST_HOME}/config"
  "XDG_DATA_HOME=${GLINTRA_TEST_HOME}/data"
  "XDG_CACHE_HOME=${GLINTRA_TEST_HOME}/cache"
  "XDG_STATE_HOME=${GLINTRA_TEST_HOME}/state"
  "XDG_RUNTIME_DIR=${GLINTRA_TEST_HOME}/runtime"
  "TMPDIR=${GLINTRA_TEST_HOME}/tmp")
set(GLINTRA_TEST_FOLDERS home config data cache state runtime tmp)

# The folders exist from configuring on, so a test run by hand outside ctest's fixtures finds them.
foreach(folder IN LISTS GLINTRA_TEST_FOLDERS)
  file(MAKE_DIRECTORY ${GLINTRA_TEST_HOME}/${folder})
endforeach()

# GoogleTest executables are listed and run through `env` with the private folders: their tests
# are listed after the build, so they are not known here for glintra_isolate_tests.
function(glintra_discover_tests target)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${GLINTRA_TEST_ENV})
  set(args ${ARGN})
  list(FIND args PROPERTIES at)
  if(at EQUAL -1)
    list(APPEND args PROPERTIES FIXTURES_REQUIRED private_home)
  else()
    math(EXPR at "${at} + 1")
    list(INSERT args ${at} FIXTURES_REQUIRED private_home)
  endif()
  gtest_discover_tests(${target} ${args})
endfunction()

# Gives every test registered so far in the calling directory the private folders. Test
# properties can only be set from the directory that added the test, so each CMakeLists.txt
# that adds tests ends with a call; `private_home.check` finds a directory that forgot it.
function(glintra_isolate_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    if(NOT test MATCHES "^private_home\\.")
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${GLINTRA_TEST_ENV})
      set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED private_home)
    endif()
  endforeach()
endfunction()

function(glintra_add_private_home_tests)
  set(script ${CMAKE_SOURCE_DIR}/tests/private_home/private_home.cmake)
  add_test(NAME private_home.setup COMMAND ${CMAKE_COMMAND} -DSTEP=setup
    -DTEST_HOME=${GLINTRA_TEST_HOME} "-DFOLDERS=${GLINTRA_TEST_FOLDERS}" -P ${script})
  set_tests_properties(private_home.setup PROPERTIES FIXTURES_SETUP private_home)
  # The check runs in ctest's own environment, so it sees the real home and temporary folder.
  add_test(NAME private_home.check COMMAND ${CMAKE_COMMAND} -DSTEP=check -DCTEST=${CMAKE_CTEST_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR} -DTEST_HOME=${GLINTRA_TEST_HOME} -P ${script})
  set_tests_properties(private_home.check PROPERTIES FIXTURES_CLEANUP private_home)
endfunction()
