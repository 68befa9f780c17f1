# What `cmake --install` puts in place, and the Debian package scripts/package makes of it.
include(GNUInstallDirs)
install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/share/applications/org.vesk.Vesk.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/org.vesk.Vesk.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vesk)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR Vesk)
set(CPACK_PACKAGE_CONTACT "Vesk developers <vesk@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hold-to-talk dictation, recognised on this computer")
set(CPACK_PACKAGE_DESCRIPTION
    "Hold one key, speak, let go: Vesk records, recognises the speech on this computer and writes the text at the caret of the application in front. Nothing is uploaded.")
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
