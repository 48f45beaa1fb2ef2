# The Debian package: "cpack -G DEB" in the build folder, after the programs
# are built (tools/package.sh builds what it needs, packs and checks it).
# Its dependencies on libraries are found by dpkg-shlibdeps from the programs
# and modules; only what Qt loads at run time is named here.

set(SKARVEL_MAINTAINER "Skarvel developers <skarvel@plinvast.example>" CACHE STRING
  "The package's maintainer field and contact")
set(SKARVEL_LICENSE "all rights reserved by the Skarvel developers" CACHE STRING
  "The licence named in the package's copyright file")
set(SKARVEL_HOMEPAGE "http://skarvel.example.org/")
set(SKARVEL_RELEASE_DATE "2026-12-13")
set(SKARVEL_RELEASE_DATE_RFC "Sun, 13 Dec 2026 00:00:00 +0000")

# Installing builds only what it installs, never the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarvel)
set(CPACK_PACKAGE_VENDOR "Skarvel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SKARVEL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weekly TV listings guide with selections, printing and an alarm")
set(CPACK_PACKAGE_DESCRIPTION
  "Skarvel keeps the weekly listings of your TV channels on disk, fetched from a
listings web server or opened from an XMLTV guide. It shows a channel's
programmes day by day with a per-channel time correction and what is on now
across all channels, keeps the programmes you select per day, prints weekly
listings in newspaper columns and speaks Russian or English.
.
Its companion dromlet sits in the system tray and, a few minutes before each
selected programme, plays a chime and shows the programme in a small window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SKARVEL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SKARVEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded by Qt at run time, so no library tool sees them: the display
# plugins, the SVG icon loader and the sound backend.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring, xmltv-util")
include(CPack)
