# Installed like any Linux program, under one reverse-DNS name: the program in bin/, its desktop entry,
# its icons in the hicolor theme, its AppStream metadata, and the sample skins that a new user's skin
# folder starts with. `make package` turns the same installation into a Debian package.
set(ILVANE_ID com.dorvak.Ilvane)
set(ILVANE_RELEASE_DATE 2026-12-13) # of the version in project()

configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${ILVANE_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${ILVANE_ID}.metainfo.xml @ONLY)

install(TARGETS ilvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ilvane-calendar RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ilvane)
# A stripped installation (the package's, or `cmake --install --strip`) drops the compiler's version notes
# too, as Debian's own packages do: they serve nobody at run time.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program ${CMAKE_INSTALL_BINDIR}/ilvane ${CMAKE_INSTALL_LIBEXECDIR}/ilvane/ilvane-calendar)
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
include(cmake/ManualPage.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${ILVANE_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${ILVANE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/skins/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ilvane/skins
        FILES_MATCHING PATTERN "*.drs")

# The Debian package. Its run-time dependencies are those of the libraries the program links
# (dpkg-shlibdeps, from dpkg-dev; Qt's X11 platform plugin comes with libqt6gui6), and libsecret, which
# QtKeychain opens only when it runs (without it, QtKeychain finds no Secret Service). xdg-open, through
# which alerts open documents, media and web addresses, is recommended: the program runs without it, but
# opens none of them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ilvane)
set(CPACK_PACKAGE_VENDOR Dorvak)
set(CPACK_PACKAGE_CONTACT "Dorvak <ilvane@dorvak.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "French-language reminder program for the desktop")
# Written into the control data line by line, as given: each line short enough for a package manager.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Ilvane records alerts, each a schedule (at every start, at a date and time,"
    "every weekday, ...) and a content (a message, a program or media file to"
    "start, or shutting the computer down), waits in the tray and fires them to"
    "the second. Its interface is in French.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.dorvak.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries the programs load themselves, which the package tools cannot see: the secret store's, and
# the sound theme's that the tray program loads at its first bell.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0, libcanberra0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

# The files of a Debian package that a plain installation has no use for: the copyright, in Debian's
# machine-readable format, and the changelog of a native package (its version carries no Debian revision),
# whose one entry is this version, dated on its release day.
execute_process(COMMAND date --utc --rfc-email --date=${ILVANE_RELEASE_DATE}
                OUTPUT_VARIABLE ILVANE_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/DebianFiles.cmake.in ${PROJECT_BINARY_DIR}/debian/DebianFiles.cmake
               @ONLY)
set(CPACK_INSTALL_SCRIPTS ${PROJECT_BINARY_DIR}/debian/DebianFiles.cmake)
include(CPack)
