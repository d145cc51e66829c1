# Install layout: the programs and the demo command in bin, the
# embedded engine in lib/marrowgate (the DB2 provider looks there from bin), manuals, the README,
# copyright and changelog, the desktop entry and its icon in share. A Debian package through CPack.
include(GNUInstallDirs)

set(MG_PACKAGE_MAINTAINER "Marrowgate developers <marrowgate@example.org>"
    CACHE STRING "Who answers for the package: its Maintainer field, \"Name <address>\"")

# Installs SOURCE compressed with gzip -9n (no name or time stored), as Debian wants manual pages and
# the changelog.
function(mg_install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/doc/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     COMMAND gzip -9nf ${copy}
                     DEPENDS ${source})
  add_custom_target(mg_gzip_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

install(TARGETS marrowgate marrowgate-sql db2embed_clp
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS db2embed LIBRARY DESTINATION lib/marrowgate)
foreach(page marrowgate marrowgate-sql db2embed marrowgate-demo)
  mg_install_gzipped(${CMAKE_SOURCE_DIR}/doc/man/${page}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(PROGRAMS scripts/demo-session DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME marrowgate-demo)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's copyright file and a changelog entry for this version, signed by the maintainer.
configure_file(doc/debian/copyright.in ${CMAKE_BINARY_DIR}/doc/debian/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/doc/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
string(TIMESTAMP MG_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(doc/debian/changelog.in ${CMAKE_BINARY_DIR}/doc/debian/changelog @ONLY)
mg_install_gzipped(${CMAKE_BINARY_DIR}/doc/debian/changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES doc/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME marrowgate)
# The window mode in the desktop's application menu.
install(FILES doc/desktop/marrowgate.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES doc/desktop/marrowgate.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marrowgate)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copies Microsoft Access databases into IBM DB2 databases")
# One string (separate strings would be joined with ";"), in lines that fit Debian's 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Table to table, query to table and table set loads with column maps, date\n"
    "formats, four load types, bad files and saved sessions that run unattended.\n"
    "Includes an embedded DB2-compatible engine (db2embed).")
set(CPACK_PACKAGE_CONTACT ${MG_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
# Dependencies from the shared libraries the binaries link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The installed tree runs: programs, engine, manuals and the demo from a temporary root.
if(MG_TESTS)
  add_test(NAME InstallTree COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-install-tree ${CMAKE_BINARY_DIR})
  set_tests_properties(InstallTree PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endif()
