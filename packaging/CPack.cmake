# The Debian package, built with `cpack -G DEB` from a release build (see scripts/package).
set(CPACK_PACKAGE_NAME sotoskop)
set(CPACK_PACKAGE_VENDOR "Студия «Кедр»")
set(CPACK_PACKAGE_CONTACT "Студия «Кедр» <kedrov@kedr.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator, region and date of a Russian mobile number")
set(CPACK_PACKAGE_DESCRIPTION
"Type a Russian mobile number beside the fixed +7 and Сотоскоп shows, on every
keystroke, the number in groups, the operator the number block was allocated
to, the region and the date the block was registered, with the operator's logo
and links.

The directory is built into the program and models the 9xx mobile numbering
plan as it stood in December 2010; it is not the official registry. The
command sotoskop-lookup answers from the same directory, or from the official
registry's file, for scripts and, as a service, over HTTP. The Python module
sotoskop gives the same answers to Python, pandas and Dask.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.kedr.example/soto/)
# Stripped, debug information left out: the release build makes none to keep apart.
set(CPACK_STRIP_FILES ON)
set(CPACK_SOTOSKOP_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripComments.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries come from dpkg-shlibdeps. What Qt loads at run time needs no line of its own
# on Debian 12: the X11 platform plugin ships inside libqt6gui6 and the sound backends inside
# libqt6multimedia6, which the audio module links; qt6-qpa-plugins holds only the VNC and touch
# plugins.
# scripts/package --check installs without recommended packages to keep this honest.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform lets the window run natively on a Wayland desktop; without it the
# program runs there through XWayland. The lookup service's unit reloads it with /bin/kill,
# which procps holds: on every standard system, but not on a minimal one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, procps")
# The Python module is built for Debian 12's python3, 3.11, and is of use only with it; its
# frames want pandas, its cluster Dask.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "python3 (>= 3.11), python3 (<< 3.12), python3-pandas, python3-dask, python3-distributed")

include(CPack)
