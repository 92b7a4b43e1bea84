# Installs a manual page (run at install time, from the install code of each
# program): QBBS_PAGE, configured for the prefix being installed to, so that
# it names where the demo board lands there (also when `cmake --install
# --prefix` or the package's /usr differs from the configured prefix),
# compressed with gzip -9n (no name or time stamp: every build gives the same
# bytes) in the build tree and installed from there into QBBS_MANDIR/man1.
# Reads QBBS_PAGE, QBBS_STAGING, QBBS_DOCDIR, QBBS_MANDIR, QBBS_GZIP and
# QBBS_SOURCE_DIR.
set(examples "${QBBS_DOCDIR}/examples")
if(NOT IS_ABSOLUTE "${examples}")
  set(examples "${CMAKE_INSTALL_PREFIX}/${examples}")
endif()
set(mandir "${QBBS_MANDIR}")
if(NOT IS_ABSOLUTE "${mandir}")
  set(mandir "${CMAKE_INSTALL_PREFIX}/${mandir}")
endif()
get_filename_component(name "${QBBS_PAGE}" NAME)
set(configured "${QBBS_STAGING}/${name}")
file(MAKE_DIRECTORY "${QBBS_STAGING}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${QBBS_PAGE}" "-DOUTPUT=${configured}" "-DEXAMPLES=${examples}"
          -P "${QBBS_SOURCE_DIR}/cmake/configure-manual-page.cmake"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${QBBS_GZIP}" -9nf "${configured}" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL "${configured}.gz" DESTINATION "${mandir}/man1"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
