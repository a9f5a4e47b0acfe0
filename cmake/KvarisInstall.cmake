# What `cmake --install` and the Debian package carry. The programs go to
# bin; the shipped templates to share/kvaris, which the programs search
# after their own folder (src/platform/shipped_files.h).
include(GNUInstallDirs)

install(TARGETS kvaris-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kvaris)
  install(TARGETS kvaris RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The menu entry only with the program it starts.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kvaris.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/kvaris.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/ru.kvaris.Kvaris.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

file(GLOB kv_install_reports ${PROJECT_SOURCE_DIR}/resources/reports/*.frf)
file(GLOB kv_install_xml ${PROJECT_SOURCE_DIR}/resources/xml/template_*.xml)
install(FILES ${kv_install_reports} ${kv_install_xml} DESTINATION ${CMAKE_INSTALL_DATADIR}/kvaris)
# The Help menu's guide and rules, with the guide's pictures.
file(GLOB kv_install_docs ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB kv_install_images ${PROJECT_SOURCE_DIR}/docs/images/*.png)
install(FILES ${kv_install_docs} DESTINATION ${CMAKE_INSTALL_DATADIR}/kvaris/doc)
install(FILES ${kv_install_images} DESTINATION ${CMAKE_INSTALL_DATADIR}/kvaris/doc/images)

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME kvaris)
set(CPACK_PACKAGE_VENDOR "Kvaris")
set(CPACK_PACKAGE_CONTACT "Kvaris developers <kvaris@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personified accounting for employers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Keeps the employer's records of insured persons, work periods and dues,\n checks them and forms the exchange packs for the Pension Fund.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The printed forms use the DejaVu fonts of the system; the standard
# dialogs (print preview, file choice) speak Russian through the Qt
# translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
