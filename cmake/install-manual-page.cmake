# Installs a manual page (run at install time, from the install code of each
# page): QBBS_PAGE, configured for the prefix being installed to, so that it
# names where the demo board and the schema land there (also when `cmake
# --install --prefix` or the package's /usr differs from the configured
# prefix), compressed with gzip -9n (no name or time stamp: every build gives
# the same bytes) in the build tree and installed from there into
# QBBS_MANDIR/QBBS_SECTION. A page whose name ends in .in is installed
# without that ending.
# Reads QBBS_PAGE, QBBS_SECTION, QBBS_STAGING, QBBS_DOCDIR, QBBS_SCHEMA,
# QBBS_MANDIR, QBBS_GZIP and QBBS_SOURCE_DIR.
# The full path of PATH, which is relative to the prefix unless absolute.
function(qbbs_installed_path variable path)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()
qbbs_installed_path(examples "${QBBS_DOCDIR}/examples")
qbbs_installed_path(schema "${QBBS_SCHEMA}")
qbbs_installed_path(mandir "${QBBS_MANDIR}")
get_filename_component(name "${QBBS_PAGE}" NAME)
string(REGEX REPLACE "\\.in$" "" name "${name}")
set(configured "${QBBS_STAGING}/${name}")
file(MAKE_DIRECTORY "${QBBS_STAGING}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${QBBS_PAGE}" "-DOUTPUT=${configured}" "-DEXAMPLES=${examples}"
          "-DSCHEMA=${schema}" -P "${QBBS_SOURCE_DIR}/cmake/configure-manual-page.cmake"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${QBBS_GZIP}" -9nf "${configured}" COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL "${configured}.gz" DESTINATION "${mandir}/${QBBS_SECTION}"
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
