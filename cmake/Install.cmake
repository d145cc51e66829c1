# Install layout: the programs and the demo command in bin, the
# embedded engine in lib/marrowgate (the DB2 provider looks there from bin), manuals, the README, the
# desktop entry and its icon in share. A Debian package through CPack.
include(GNUInstallDirs)
install(TARGETS marrowgate marrowgate-sql db2embed_clp
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS db2embed LIBRARY DESTINATION lib/marrowgate)
install(FILES doc/man/marrowgate.1 doc/man/marrowgate-sql.1 doc/man/db2embed.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(PROGRAMS scripts/demo-session DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME marrowgate-demo)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The window mode in the desktop's application menu.
install(FILES doc/desktop/marrowgate.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES doc/desktop/marrowgate.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marrowgate)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copies Microsoft Access databases into IBM DB2 databases")
set(CPACK_PACKAGE_DESCRIPTION
    "Table to table, query to table and table set loads with column maps, date formats, four load "
    "types, bad files and saved sessions that run unattended; includes an embedded DB2-compatible "
    "engine (db2embed).")
set(CPACK_PACKAGE_CONTACT "Marrowgate developers <marrowgate@localhost>")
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
