# Debian package of the module: the library the host loads, the command line, the demo host, the
# host-database scripts and a man page. The substitute services stay out: they exist for the demo and
# the tests, not for a site.
include(GNUInstallDirs)

set(NORVA_PRIVATE_DIR lib/norva-routing)
# Nothing links the module: the host opens it by path, so it lives in a folder of its own.
set(CMAKE_SKIP_INSTALL_RPATH ON)

install(TARGETS norva-routing RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The demo host finds the module at ../lib/libnorva_routing.so from its own folder.
install(TARGETS norva-host RUNTIME DESTINATION ${NORVA_PRIVATE_DIR}/bin)
install(TARGETS norva_routing LIBRARY DESTINATION ${NORVA_PRIVATE_DIR}/lib)
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
              file(CREATE_LINK ../${NORVA_PRIVATE_DIR}/bin/norva-host
                   \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/norva-host\" SYMBOLIC)")

install(DIRECTORY ${CMAKE_SOURCE_DIR}/hostdb/ DESTINATION ${CMAKE_INSTALL_DATADIR}/norva-routing/hostdb
        USE_SOURCE_PERMISSIONS PATTERN ".pgdata" EXCLUDE)

# Debian wants manual pages and the changelog compressed, without time stamps.
set(NORVA_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/norva-routing.1.gz)
set(NORVA_HOST_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/norva-host.1.gz)
set(NORVA_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${NORVA_MAN_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND gzip -9n < ${CMAKE_SOURCE_DIR}/packaging/norva-routing.1 > ${NORVA_MAN_PAGE}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/norva-routing.1 VERBATIM)
add_custom_command(OUTPUT ${NORVA_HOST_MAN_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND gzip -9n < ${CMAKE_SOURCE_DIR}/packaging/norva-host.1 > ${NORVA_HOST_MAN_PAGE}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/norva-host.1 VERBATIM)
add_custom_command(OUTPUT ${NORVA_CHANGELOG}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND gzip -9n < ${CMAKE_SOURCE_DIR}/packaging/changelog > ${NORVA_CHANGELOG}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(norva_package_docs ALL DEPENDS ${NORVA_MAN_PAGE} ${NORVA_HOST_MAN_PAGE} ${NORVA_CHANGELOG})
install(FILES ${NORVA_MAN_PAGE} ${NORVA_HOST_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${NORVA_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/norva-routing)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norva-routing)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Norva ERP <suporte@norva.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "routing integration of the Norva ERP")
set(CPACK_PACKAGE_DESCRIPTION "Sends the ERP's closed sales orders to route planners (PathFind, Roadnet,
Visilog, Ravex and a generic planner), imports the planned routes as load
manifests, exchanges trips with monitoring services and checks customers'
state tax registrations. The package holds the module the ERP host loads,
the norva-routing command line, a demo host and the host-database scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-15, postgresql-client-15")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
