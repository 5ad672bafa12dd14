# What `make install` and the Debian package put where. Everything is relative to
# the install prefix, so the same rules serve /usr/local, /usr and a DESTDIR; the
# executables find share/korvu from their own location at run time.
include(GNUInstallDirs)

set(korvu_packaging ${CMAKE_SOURCE_DIR}/packaging)

foreach(program korvu korvu-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The shipped data folder; each user's workspace is seeded from it.
install(DIRECTORY ${KORVU_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvu
  PATTERN ".*" EXCLUDE PATTERN "*~" EXCLUDE)

# The user guide and the contract for writing board scripts.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/board-scripts.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# udev reads <prefix>/lib/udev/rules.d for /usr and /usr/local alike.
install(FILES ${korvu_packaging}/70-korvu.rules DESTINATION lib/udev/rules.d)
install(CODE [[
  if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
    message(STATUS "To open a reader that is plugged in already: sudo udevadm control --reload-rules && "
      "sudo udevadm trigger --action=add --subsystem-match=usb --attr-match=idVendor=16c0")
  endif()
]])

# Manual pages with this version, compressed as distributions ship them.
set(korvu_manuals korvu-cli.1)
if(TARGET korvu)
  list(APPEND korvu_manuals korvu.1)
endif()
set(korvu_manual_files)
foreach(manual ${korvu_manuals})
  set(page ${CMAKE_BINARY_DIR}/man/${manual})
  configure_file(${korvu_packaging}/${manual} ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9 -n -c ${page} > ${page}.gz DEPENDS ${page} VERBATIM)
  list(APPEND korvu_manual_files ${page}.gz)
endforeach()
add_custom_target(korvu_manuals ALL DEPENDS ${korvu_manual_files})
install(FILES ${korvu_manual_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The window's menu entry and icon.
if(TARGET korvu)
  install(FILES ${korvu_packaging}/korvu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${korvu_packaging}/korvu.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 48 256)
    install(FILES ${korvu_packaging}/korvu-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME korvu.png)
  endforeach()
endif()

# The Debian package (`make deb`): dependencies are the distribution's packages
# that dpkg-shlibdeps finds for the executables; Squirrel is linked statically
# where the distribution has no package of it.
# Packaging takes what is built; it never starts a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "korvu developers <korvu@localhost>" CACHE STRING "maintainer of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Famicom (NES) cartridge reader utility")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "korvu drives a USB cartridge reader for Famicom (NES) cartridges.
It dumps program and character ROM to iNES images with CRC-32 and a
cartridge-database lookup, reads and writes battery-backed work RAM, and
programs flash cartridges. Every job is a Squirrel script; board scripts
describe the cartridge boards.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# udev applies the reader rule; the PulseAudio backend plays the sounds on sound-server desktops.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, libcanberra-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${korvu_packaging}/debian/postinst ${korvu_packaging}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
