# What a user installs: on Linux a Debian package (the two programs, desktop entry, icons,
# metainfo, manual pages), on Windows a ZIP of the two .exe files with a short how-to.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME drivewarden)
set(CPACK_PACKAGE_VENDOR "Quillane")
set(CPACK_PACKAGE_CONTACT "Quillane <${DW_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remove autorun worm traces from USB flash drives")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

if(WIN32)
  install(TARGETS drivewarden drivewarden-scan RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/windows/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME drivewarden-${PROJECT_VERSION}-win64)
  # The files sit in one folder of that name, where scan.log will be kept beside them.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # Manual pages, compressed as Debian keeps them. The program install rules live beside the
  # programs (src/app/qt).
  set(man_pages drivewarden.1 drivewarden-scan.1)
  set(man_outputs)
  foreach(page ${man_pages})
    set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/assets/man/${page} > ${out}
      DEPENDS ${PROJECT_SOURCE_DIR}/assets/man/${page}
      VERBATIM)
    list(APPEND man_outputs ${out})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_outputs})
  install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  # The cleaning station as a systemd user unit, installed disabled: an account turns it on with
  # systemctl --user enable --now drivewarden-scan.service.
  # It names the program where the package puts it (the Debian package's prefix is /usr,
  # whatever CMAKE_INSTALL_PREFIX says).
  if(CPACK_PACKAGING_INSTALL_PREFIX)
    set(DW_UNIT_BINDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  else()
    set(DW_UNIT_BINDIR /usr/${CMAKE_INSTALL_BINDIR})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/assets/systemd/drivewarden-scan.service.in
    ${CMAKE_BINARY_DIR}/systemd/drivewarden-scan.service @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/systemd/drivewarden-scan.service
    DESTINATION lib/systemd/user)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  if(DW_SITE_URL)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DW_SITE_URL}")
  endif()
  # CPack puts the summary first and indents the rest as Debian's control file wants.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Checks the root folder of a USB flash drive for the traces autorun worms
leave behind: Recycler and System folders, autorun.inf, the worm programs
and files hidden with the attribute combinations worms use, and what
today's shortcut worms leave (shortcuts in place of your files, the scripts
and programs they start, your files and folders hidden, a folder with a
blank name). The old traces are asked about one by one; a shortcut worm's
are listed together in one review, where you untick what to leave. Your
hidden files and folders are made visible again and never deleted, a
blank-named folder is named \"Recovered files\", and a copy of everything
removed is kept first so that it can be restored. A one-line history of
every scan is kept.

drivewarden is the desktop window with a tray icon and automatic scans of
newly inserted drives; drivewarden-scan is the same scan in a terminal,
with a JSON report, and a cleaning station for kiosks that cleans every
stick as it arrives (a systemd user unit, installed disabled).")
  # The libraries the programs link decide the dependencies (libsystemd0 for --journal); the
  # station's user unit needs systemd itself only where it is turned on.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "systemd")
endif()
# What users get carries no symbol tables; the programs in the build folder keep theirs.
set(CPACK_STRIP_FILES ON)

include(CPack)
