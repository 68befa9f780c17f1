# What `cmake --install` puts in place, and the Debian package scripts/package makes of it.
include(GNUInstallDirs)
set(VESK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vesk)

# The manual page, made from what vesk prints for --help and --version, and the Debian changelog,
# made from the release notes in the metainfo: both compressed as Debian wants them (gzip -9n: no
# name or time in the header, so each build makes the same bytes).
set(vesk_man ${PROJECT_BINARY_DIR}/packaging/vesk.1)
set(vesk_changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${vesk_man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/make_manpage.py $<TARGET_FILE:vesk>
        ${VESK_RELEASE_DATE} ${vesk_man}
    COMMAND gzip -9nf ${vesk_man}
    DEPENDS vesk ${PROJECT_SOURCE_DIR}/packaging/make_manpage.py
    COMMENT "Writing the manual page vesk(1) from vesk --help"
    VERBATIM)
add_custom_command(OUTPUT ${vesk_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/release_notes.py changelog ${VESK_METAINFO}
        ${vesk_changelog}
    COMMAND gzip -9nf ${vesk_changelog}
    DEPENDS ${VESK_METAINFO} ${PROJECT_SOURCE_DIR}/packaging/release_notes.py
    COMMENT "Writing the Debian changelog from the release notes"
    VERBATIM)
add_custom_target(vesk-docs ALL DEPENDS ${vesk_man}.gz ${vesk_changelog}.gz)

# Installing (and so CPack) takes what is built and builds nothing more: a package made from a build
# folder with the tests does not wait for them to compile. Build vesk and vesk-docs first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/share/applications/org.vesk.Vesk.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/org.vesk.Vesk.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VESK_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${vesk_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
    ${vesk_changelog}.gz DESTINATION ${VESK_DOC_DIR})

# The package's version is the project's (project() in CMakeLists.txt), as are vesk --version's
# and the metainfo's release entry.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR Vesk)
set(CPACK_PACKAGE_CONTACT "Vesk developers <developers@vesk.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hold-to-talk dictation, recognised on this computer")
# Debian shows the description as it stands: lines of at most 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Hold one key, speak, let go: Vesk records, recognises the speech on this"
    "computer and writes the text at the caret of the application in front."
    "Nothing is uploaded.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vesk.org/)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries vesk links decide the dependencies (dpkg-shlibdeps); what it only runs or reads
# (the English speech model, the sounds, the translation pairs, Qt's own texts in Spanish) is
# recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "pocketsphinx-en-us, libcanberra-pulse, sound-theme-freedesktop, at-spi2-core, apertium, apertium-eng-spa, apertium-es-pt, apertium-fr-es, apertium-spa-ita, qt6-translations-l10n")
include(CPack)
