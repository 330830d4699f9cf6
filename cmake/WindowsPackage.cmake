# The Windows packages, made by CPack: a .zip with both programs, the console program
# quillon-cli.exe (cli/ installs it beside them) and the README, and a 64-bit NSIS installer
# (Start-menu entries for both window programs and an uninstaller; quillon-cli.exe, which is
# started from a console or a script, is installed with them and has no entry).
# `cpack --preset windows` (or scripts/windows.sh package) makes them in build/windows/packages.

# The README goes beside the programs, which install at the top of the folder.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
else()
  # Without a licence of our own the installer shows none (CPack's default is CMake's).
  set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
endif()

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Quillon)
set(CPACK_PACKAGE_VENDOR Quillon)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quillon: hex files to a board over a serial port, and back")
set(CPACK_PACKAGE_FILE_NAME Quillon-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quillon)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quillon)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

# Start-menu entries: program name, then the entry's text.
set(CPACK_PACKAGE_EXECUTABLES Quillon Quillon Quillon-19200 "Quillon (19200 baud)")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME Quillon.exe)
set(CPACK_NSIS_DISPLAY_NAME Quillon)
set(CPACK_NSIS_PACKAGE_NAME Quillon)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
# A 64-bit program goes to the 64-bit Program Files; a 64-bit installer (the makensis wrapper
# builds one) writes the 64-bit registry view.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_EXECUTABLE ${PROJECT_SOURCE_DIR}/scripts/makensis-amd64.sh)
if(EXISTS ${PROJECT_SOURCE_DIR}/ui/quillon.ico)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/ui/quillon.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/ui/quillon.ico)
endif()

include(CPack)
