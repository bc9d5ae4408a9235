# The Debian package: `cpack -G DEB` in the build folder makes ostrune_<version>_<arch>.deb from
# what `cmake --install` lays out, under /usr. Its dependencies are the packages of the shared
# libraries that the programs and the zip engine link, as dpkg-shlibdeps finds them, and the Qt
# platform plugins, which Qt loads at run time.
set(CPACK_PACKAGE_NAME ostrune)
set(CPACK_PACKAGE_VENDOR "Ostrune")
set(CPACK_PACKAGE_CONTACT "Ostrune <maps@ostrune.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "packs custom Kingpin maps with the files they need")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Ostrune reads custom maps for the game Kingpin (compiled .bsp and source .map), works out "
  "the sky images, sounds and textures they use that the stock game does not ship, shows "
  "them with a preview, and packs them into a zip archive or a self-extracting Windows "
  "installer. ostrune-cli does the same from scripts.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://ostrune.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The description as Debian shows it: the text above in lines of at most 80 characters.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Ostrune reads custom maps for the game Kingpin (compiled .bsp and source .map),\n"
  "works out the sky images, sounds and textures they use that the stock game does\n"
  "not ship, shows them with a preview, and packs them into a zip archive or a\n"
  "self-extracting Windows installer. ostrune-cli does the same from scripts.")
# Folders of the package that it shares with others (/usr/share/icons/hicolor, ...) keep the
# usual modes, whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
