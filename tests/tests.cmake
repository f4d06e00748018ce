# The test suite: the same sources natively and for Win32 (run under Wine,
# where the entry points are reached through pak.dll only).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

file(GLOB PAK_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
add_executable(pak_tests ${PAK_TEST_SOURCES} ${PAK_TEST_HOST_SOURCES})
target_compile_options(pak_tests PRIVATE ${PAK_WARNINGS})
target_include_directories(pak_tests PRIVATE ${CMAKE_SOURCE_DIR})
if(WIN32)
  target_sources(pak_tests PRIVATE $<TARGET_OBJECTS:pakcore>)
  target_link_libraries(pak_tests PRIVATE gtest gtest_main)
  target_link_options(pak_tests PRIVATE ${PAK_STATIC_RUNTIME})
  add_dependencies(pak_tests pak)
  set(PAK_SUITE win32)
else()
  target_link_libraries(pak_tests PRIVATE pakcore gtest gtest_main)
  set(PAK_SUITE native)
endif()
gtest_discover_tests(pak_tests TEST_PREFIX "${PAK_SUITE}." DISCOVERY_MODE PRE_TEST
                     DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

if(WIN32)
  add_test(NAME win32.DllExportsAndImports
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=i686-w64-mingw32-objdump
                   -DDLL=$<TARGET_FILE:pak> -P ${CMAKE_SOURCE_DIR}/tests/check_dll.cmake)
endif()
