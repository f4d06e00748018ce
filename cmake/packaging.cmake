# Packages made by CPack: a zip of pak.exe, pak.dll and a user's README from
# the Windows build, a Debian package of pak from the native build.
set(CPACK_PACKAGE_NAME pak)
set(CPACK_PACKAGE_VENDOR "The pak developers")
set(CPACK_PACKAGE_CONTACT "The pak developers <pak-developers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "List, extract, add to and delete from PAK archives")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # CPack puts the summary on the first line and this text below it.
  set(CPACK_PACKAGE_DESCRIPTION
      "pak works with PAK archives, the one-file archives of many games, from a
shell: it lists, extracts, adds, deletes, compacts and checks entries, and
mounts an archive as a read-only folder for every program.")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  if(PAK_WITH_FUSE)
    # pak mount: the library, and fusermount3, by which a user mounts and unmounts.
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libfuse3-3, fuse3")
  endif()
endif()
include(CPack)
