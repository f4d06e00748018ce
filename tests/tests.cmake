# The test suite: the same sources natively and for Win32 (run under Wine,
# where the entry points are reached through pak.dll only).
# GoogleTest: an installed package where there is one for this target, else
# built from Debian's sources (the cross build always takes this way).
find_package(GTest QUIET)
if(GTest_FOUND AND NOT WIN32)
  add_library(pak_gtest INTERFACE)
  target_link_libraries(pak_gtest INTERFACE GTest::gtest)
elseif(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(pak_gtest INTERFACE)
  target_link_libraries(pak_gtest INTERFACE gtest)
else()
  message(FATAL_ERROR "GoogleTest not found: run scripts/setup.sh, or configure with -DPAK_TESTS=OFF")
endif()
include(GoogleTest)

set(PAK_TEST_SOURCES
  test_main.cpp
  ansi_code_page_test.cpp change_record_test.cpp change_tracking_test.cpp delete_test.cpp empty_entries_test.cpp entry_writer_test.cpp
  extract_masks_test.cpp extract_one_file_test.cpp
  extract_selection_test.cpp extract_temp_directory_test.cpp fault_sweep_test.cpp frame_test.cpp
  layout_rules_test.cpp listing_test.cpp load_message_test.cpp name_conversion_test.cpp open_archive_test.cpp
  pack_replace_safety_test.cpp pack_stop_test.cpp pack_test.cpp removal_test.cpp shown_names_test.cpp stored_names_test.cpp
  # The Win32 subset, one file per part of the POSIX layer.
  platform/ansi_names_test.cpp platform/attributes_test.cpp platform/directory_entries_test.cpp
  platform/fault_switch_test.cpp platform/files_test.cpp platform/heap_test.cpp
  platform/mapping_test.cpp platform/paths_test.cpp platform/strings_test.cpp
  platform/temp_names_test.cpp platform/text_test.cpp
  # The console host's pure parts.
  console/command_table_test.cpp console/man_page_test.cpp console/message_events_test.cpp
  console/plans_test.cpp)
list(TRANSFORM PAK_TEST_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/tests/)
add_executable(pak_tests ${PAK_TEST_SOURCES})
# The bash completion as text, for the test that holds it against the table of commands.
set(PAK_COMPLETION_FILE ${CMAKE_SOURCE_DIR}/tools/cli/pak.bash-completion)
file(READ ${PAK_COMPLETION_FILE} PAK_COMPLETION_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PAK_COMPLETION_FILE})
configure_file(${CMAKE_SOURCE_DIR}/tests/console/completion_text.h.in
               ${CMAKE_BINARY_DIR}/generated/completion_text.h @ONLY)
# The man page as text, for the test that holds its commands and options against the table.
set(PAK_MAN_PAGE_FILE ${CMAKE_SOURCE_DIR}/docs/pak.1)
file(READ ${PAK_MAN_PAGE_FILE} PAK_MAN_PAGE_TEXT)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PAK_MAN_PAGE_FILE})
configure_file(${CMAKE_SOURCE_DIR}/tests/console/man_page_text.h.in
               ${CMAKE_BINARY_DIR}/generated/man_page_text.h @ONLY)
target_include_directories(pak_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)
# pak_console_lib: pak check's reading of an archive, for the table that holds it against the
# plug-in, and the console host's pure parts.
target_link_libraries(pak_tests PRIVATE pak_options pak_testsupport pak_console_lib)
if(WIN32)
  target_sources(pak_tests PRIVATE $<TARGET_OBJECTS:pakcore>)
  target_link_libraries(pak_tests PRIVATE pak_archive pak_gtest)
  # Large-address-aware, as pak.exe: the replacing adds of archives above
  # 1 GiB meet the 32-bit address space as a host's process does.
  target_link_options(pak_tests PRIVATE ${PAK_STATIC_RUNTIME} -Wl,--large-address-aware)
  add_dependencies(pak_tests pak)
  set(PAK_SUITE win32)
else()
  target_link_libraries(pak_tests PRIVATE pakcore pak_gtest)
  set(PAK_SUITE native)
endif()
gtest_discover_tests(pak_tests TEST_PREFIX "${PAK_SUITE}." DISCOVERY_MODE PRE_TEST
                     DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})

if(WIN32)
  # The tests of names in the ANSI code page once more, with code page 932.
  add_test(NAME win32.CodePage932
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine_locale.sh ja_JP ${CMAKE_BINARY_DIR}
                   $<TARGET_FILE:pak_tests> --gtest_filter=AnsiCodePage*)
  set_tests_properties(win32.CodePage932 PROPERTIES ENVIRONMENT PAK_TEST_DOUBLE_BYTE=1)
  add_test(NAME win32.DllExportsAndImports
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=i686-w64-mingw32-objdump
                   -DDLL=$<TARGET_FILE:pak> -P ${CMAKE_SOURCE_DIR}/tests/check_dll.cmake)
endif()

# Every program of the project refuses an unknown option and makes nothing;
# the fuzz targets and the corpus maker are checked where they are built (scripts/fuzz.sh).
if(WIN32)
  add_test(NAME win32.ProgramArguments
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/program_arguments_test.sh
                   $<TARGET_FILE:pak_tests>:no-operands $<TARGET_FILE:pak_console>:no-operands
                   $<TARGET_FILE:pak_fixture>)
  set_tests_properties(win32.ProgramArguments PROPERTIES ENVIRONMENT "PAK_RUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}")
else()
  set(PAK_PROGRAMS $<TARGET_FILE:pak_tests>:no-operands $<TARGET_FILE:pak_console>:no-operands
                   $<TARGET_FILE:pak_fixture> $<TARGET_FILE:pak_map_read>)
  foreach(bench bench_commands bench_delete bench_memory bench_mount bench_pack bench_read bench_replace bench_scale bench_update)
    list(APPEND PAK_PROGRAMS $<TARGET_FILE:${bench}>:no-operands)
  endforeach()
  add_test(NAME native.ProgramArguments
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/program_arguments_test.sh ${PAK_PROGRAMS})
endif()
