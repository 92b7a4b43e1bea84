# Read by cpack before it makes a package: a build that lacks a program the
# package's description names is refused, with the line the configure wrote
# (packaging/CMakeLists.txt).
file(READ "${CPACK_QBBS_LACKS_FILE}" lacks)
if(lacks)
  string(STRIP "${lacks}" lacks)
  message(FATAL_ERROR "${lacks}")
endif()
