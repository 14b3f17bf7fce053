# Run by CPack on the staged tree of the Debian package, before the package is made: what
# Debian asks of a package beyond what `cmake --install` puts in place. The manual pages are
# compressed, the licence becomes the copyright file and the newest release of the AppStream
# metadata the changelog. gzip -n keeps the time of the build out of the package.
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/velcora")

function(gzip_in_place)
    execute_process(COMMAND gzip -9 -n -f ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

file(GLOB manpages "${usr}/share/man/man*/*.[1-9]")
gzip_in_place(${manpages})

# The copyright file in Debian's machine-readable form, from the licence shipped in its stead.
file(READ "${CPACK_VELCORA_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$")
    message(FATAL_ERROR "LICENSE is no longer the MIT licence: write the copyright file anew")
endif()
set(holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n" "\n " terms "${terms}")
file(WRITE "${doc}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Velcora\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holders}\n"
    "License: Expat\n"
    " ${terms}\n")
file(REMOVE "${doc}/LICENSE")

# A package made by its own developers (a native package, no Debian revision) keeps its
# changelog as changelog.gz. Its entry is the release that is packaged, on its release date.
file(READ "${usr}/share/metainfo/io.github.velcora.velcora.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([^\"]+)\"")
    message(FATAL_ERROR "the AppStream metadata names no release")
endif()
set(version "${CMAKE_MATCH_1}")
set(date "${CMAKE_MATCH_2}")
if(NOT version STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR "the newest release in the AppStream metadata is ${version}, "
        "the package's version ${CPACK_PACKAGE_VERSION}: add the release there")
endif()
execute_process(COMMAND env LC_ALL=C TZ=UTC date -R -d "${date}"
    OUTPUT_VARIABLE when OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${doc}/changelog"
    "velcora (${version}) unstable; urgency=medium\n"
    "\n"
    "  * Release ${version}.\n"
    "\n"
    " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${when}\n")
gzip_in_place("${doc}/changelog")
