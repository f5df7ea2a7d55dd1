# Run by CPack on the files it has staged for a package. Debian keeps the programs of games in
# /usr/games: in its package they move there from bin. Both folders sit one level below the prefix,
# so the programs still find their content in ../share/driftmoor/Resources.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
  file(RENAME "${prefix}/bin" "${prefix}/games")
endif()
