# The Debian package, made by CPack's DEB generator from the build tree the programs were built
# in: `cpack -G DEB` after a build of the programs (BUILD_TESTING=OFF) packages what
# `cmake --install` installs. CPack rather than debian/ packaging with dpkg-buildpackage because
# dpkg-buildpackage configures and builds the sources again under debian/rules, and the one
# packager's build CI makes already takes long: the install check and the package share it.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velcora)
set(CPACK_PACKAGE_VENDOR "The Velcora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The name every Debian tool expects: velcora_VERSION_ARCH.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "patch librarian for E-mu Proteus 2000 family synths")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Velcora fetches the presets of E-mu sound modules and keyboards of the
Proteus 2000 family (Audity 2000, Proteus 2000/1000/2500, XL-7, MP-7,
PX-7, Halo, Vintage Pro and relatives) over MIDI SysEx, keeps them in bank
files, all-banks files and a patch library with notes, edits them and sends
them back. It imports every preset dump found in files and folders, filters
the library, undoes every change and writes MIDNAM documents for DAWs.

The package holds the program with windows (velcora), velcora-cli for
scripted transfers without windows, and velcora-virtual-synth, a virtual
synth on ALSA or JACK MIDI ports for trying the programs without hardware.]=])
set(VELCORA_DEB_MAINTAINER "The Velcora developers <velcora@users.noreply.github.com>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELCORA_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link come from dpkg-shlibdeps. Qt loads plugins at run time that
# no binary names: the platform plugin (xcb), without which the program with windows cannot
# start, and the SVG icon engine, without which its buttons show no pictures.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Installed binaries are stripped, as Debian ships them; the build tree keeps its symbols.
set(CPACK_STRIP_FILES ON)
# What Debian asks of a package beyond what `cmake --install` installs: compressed manual
# pages, the copyright file and the changelog.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)
set(CPACK_VELCORA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
include(CPack)
