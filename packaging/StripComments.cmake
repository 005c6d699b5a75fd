# Run by CPack on the staged files before it packs them: the compiler's version notes in
# .comment go, as Debian's own packages drop them. Symbols are stripped by CPack already.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK ${file})
        continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND ${CPACK_SOTOSKOP_OBJCOPY} --remove-section=.comment ${file}
            COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
