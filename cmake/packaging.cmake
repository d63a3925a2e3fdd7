# Installation of the programs and the Debian package.
#
#   cmake --install build             installs under CMAKE_INSTALL_PREFIX (/usr/local)
#   cd build && cpack -G DEB          builds what it installs, then baylark_VERSION_ARCH.deb
#
# Layout (under the prefix):
#   bin/                      newlark, baylark (a link), bl-run, bl-tree, bl-blnk, bl-info
#   libexec/baylark/          bl-tree-window, which bl-tree becomes to show its window
#   lib/<triplet>/baylark/    libbl-dll.so: private to the Baylark programs (no headers, no
#                             stable interface for others), found through their RUNPATH
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/mime/packages/
#   share/man/, share/doc/baylark/ (copyright, changelog.Debian.gz)
include(GNUInstallDirs)

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(BAYLARK_PRIVATE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/baylark)
else()
  set(BAYLARK_PRIVATE_LIBDIR lib/baylark)
endif()
set(BAYLARK_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/baylark)

# Each installed program finds libbl-dll.so relative to its own place, so an installed tree
# also works where it was unpacked (the package test runs it so). The program is linked with
# that same RUNPATH in the build tree, where a link to the library stands at the same relative
# place: a build-tree path rewritten at install would carry CMake's padding, empty entries that
# make the loader search the current directory for every library, libc included.
function(baylark_install_program target destination)
  file(RELATIVE_PATH to_lib /${destination} /${BAYLARK_PRIVATE_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_lib}" BUILD_WITH_INSTALL_RPATH ON)
  get_target_property(program_dir ${target} BINARY_DIR)
  get_filename_component(link "${program_dir}/${to_lib}/libbl-dll.so" ABSOLUTE)
  set_property(GLOBAL APPEND PROPERTY BAYLARK_LIBRARY_LINKS "${link}")
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
endfunction()

set(BAYLARK_INSTALLED_TARGETS)
if(TARGET bl-dll)
  install(TARGETS bl-dll LIBRARY DESTINATION ${BAYLARK_PRIVATE_LIBDIR})
  list(APPEND BAYLARK_INSTALLED_TARGETS bl-dll)
endif()
foreach(program newlark bl-run bl-tree bl-blnk bl-info)
  if(TARGET ${program})
    baylark_install_program(${program} ${CMAKE_INSTALL_BINDIR})
    list(APPEND BAYLARK_INSTALLED_TARGETS ${program})
  endif()
endforeach()
if(TARGET bl-tree-window)
  baylark_install_program(bl-tree-window ${BAYLARK_LIBEXECDIR})
  list(APPEND BAYLARK_INSTALLED_TARGETS bl-tree-window)
endif()

# The build-tree links the programs' RUNPATH finds the library through, one per place.
get_property(library_links GLOBAL PROPERTY BAYLARK_LIBRARY_LINKS)
if(library_links)
  list(REMOVE_DUPLICATES library_links)
  foreach(link ${library_links})
    get_filename_component(link_dir "${link}" DIRECTORY)
    add_custom_command(OUTPUT "${link}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${link_dir}"
      COMMAND ${CMAKE_COMMAND} -E rm -f "${link}"
      COMMAND ${CMAKE_COMMAND} -E create_symlink "$<TARGET_FILE:bl-dll>" "${link}"
      DEPENDS bl-dll
      VERBATIM)
  endforeach()
  add_custom_target(library_links DEPENDS ${library_links})
  foreach(program ${BAYLARK_INSTALLED_TARGETS})
    if(NOT program STREQUAL bl-dll)
      add_dependencies(${program} library_links)
    endif()
  endforeach()
endif()

if(TARGET newlark)
  # The link made beside the program is installed as a link.
  install(FILES ${CMAKE_BINARY_DIR}/apps/newlark/baylark DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/apps/newlark/newlark.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The manual pages (docs/CMakeLists.txt installs them).
add_subdirectory(${CMAKE_SOURCE_DIR}/docs ${CMAKE_BINARY_DIR}/docs)
list(APPEND BAYLARK_INSTALLED_TARGETS manpages)

# The desktop's view of NewLark: the icon, the AppStream data, the menu file type.
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${packaging}/icons/baylark.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${packaging}/icons/baylark-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME baylark.png)
endforeach()
install(FILES ${packaging}/org.baylark.newlark.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/baylark-menu.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME baylark.xml)
# The GNOME Shell extension through which Baylark sees the windows of a GNOME session goes to
# share/gnome-shell/extensions/<its uuid>/, installed here beside the other desktop files.

# The Debian package.
set(BAYLARK_MAINTAINER "Baylark maintainers <maintainers@users.noreply.c-seed-53cc85c5.example>")
set(BAYLARK_DEB_RELEASE 1)
set(BAYLARK_DEB_VERSION ${PROJECT_VERSION}-${BAYLARK_DEB_RELEASE})
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/baylark)
configure_file(${packaging}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
# Compressed without a time stamp, as Debian installs it.
execute_process(COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${packaging}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${docdir})
install(FILES ${packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME baylark)

# Everything the package holds; cpack builds it first (CPACK_INSTALL_COMMANDS), so that a build
# of only some programs (scripts/demo) still packages.
add_custom_target(baylark_installed DEPENDS ${BAYLARK_INSTALLED_TARGETS})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "baylark")
set(CPACK_PACKAGE_VENDOR "the Baylark authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${BAYLARK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu-driven program launcher and shell with a script language")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Baylark turns a plain-text menu file of one's own into the menu bar of NewLark,
its main program, above a directory browser. Each menu item runs lines of the
Baylark script language, whose 82 built-in functions start programs, steer
other programs' windows, copy, move and rename files, talk to the user through
boxes and dialogs, and use the clipboard and the profile file.
.
The package holds NewLark (also as baylark), the directory tree viewer
BL-TREE, the clock and screen blanker BL-BLNK, the system information dialog
BL-INFO, and bl-run, which runs scripts and menu items without a display, with
the manual pages of the programs, the menu file and the script language.")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BAYLARK_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/dll")
# A fixed-pitch font the views and dialogs can always fall back to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_INSTALL_COMMANDS "${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target baylark_installed")
include(CPack)
