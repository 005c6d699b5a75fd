# What makes the program a citizen of the desktop: the menu entry, its icons, the software
# centre's metadata, manual pages and the licence notices of what is built in; and the lookup
# service's systemd unit.
set(sotoskop_app_id example.kedr.Sotoskop)

# Qt's project setup points the installed programs at $ORIGIN/../lib, which would only ever
# find the system's own library folder; distributions reject such a search path.
set_target_properties(sotoskop-lookup PROPERTIES INSTALL_RPATH "")
set(sotoskop_pages sotoskop-lookup.1)
if(SOTOSKOP_WINDOW)
    set_target_properties(sotoskop PROPERTIES INSTALL_RPATH "")
    list(APPEND sotoskop_pages sotoskop.1)
    set(sotoskop_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${sotoskop_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/${sotoskop_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The 32 px icon is the one the window itself carries, so menu and taskbar agree.
    install(FILES ${PROJECT_SOURCE_DIR}/resources/media/icons/app.png
        DESTINATION ${sotoskop_icons}/32x32/apps RENAME sotoskop.png)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/sotoskop-48.png
        DESTINATION ${sotoskop_icons}/48x48/apps RENAME sotoskop.png)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/sotoskop.svg
        DESTINATION ${sotoskop_icons}/scalable/apps)

    install(FILES ${PROJECT_SOURCE_DIR}/resources/fonts/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/sotoskop RENAME LICENSE.fonts)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/sotoskop)

# Manual pages go in compressed, as distributions ship them; -n keeps the bytes free of
# timestamps so that two builds give the same package.
# So is the package's changelog, which Debian names changelog.Debian.gz.
find_program(GZIP_EXECUTABLE gzip)
set(sotoskop_man_pages)
foreach(page ${sotoskop_pages} changelog)
    if(GZIP_EXECUTABLE)
        set(staged ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page})
        add_custom_command(OUTPUT ${staged}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${page} ${staged}
            COMMAND ${GZIP_EXECUTABLE} -9nf ${staged}
            DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${page}
            VERBATIM)
        set(page ${staged}.gz)
    else()
        set(page ${CMAKE_CURRENT_LIST_DIR}/${page})
    endif()
    list(APPEND sotoskop_man_pages ${page})
endforeach()
# The changelog came last.
list(POP_BACK sotoskop_man_pages sotoskop_changelog)
add_custom_target(sotoskop_man_pages ALL DEPENDS ${sotoskop_man_pages} ${sotoskop_changelog})
install(FILES ${sotoskop_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
get_filename_component(sotoskop_changelog_ext ${sotoskop_changelog} LAST_EXT)
install(FILES ${sotoskop_changelog} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/sotoskop
    RENAME changelog.Debian${sotoskop_changelog_ext})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME sotoskop)

# The lookup service's and the update's systemd units, installed but not enabled: no maintainer
# script starts them.
# Under the prefix, so that a build of your own in /usr/local gets a unit systemd reads there
# (/usr/local/lib/systemd/system) running that build's program.
set(SOTOSKOP_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
    "Where the systemd unit goes, relative to the install prefix")
foreach(unit sotoskop-lookup sotoskop-update)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${unit}.service.in
        ${CMAKE_CURRENT_BINARY_DIR}/packaging/${unit}.service @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${unit}.service
        DESTINATION ${SOTOSKOP_SYSTEMD_UNIT_DIR})
endforeach()
# The update's daily timer, installed but not enabled either.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/sotoskop-update.timer
    DESTINATION ${SOTOSKOP_SYSTEMD_UNIT_DIR})
