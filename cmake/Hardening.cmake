# The hardening Debian builds its own packages with: the tool reads files from outside and the
# service faces the network. Asked of dpkg-buildflags where it is present, so that the build
# follows the distribution's choice as it changes; written out where it is not.
include(CheckCXXCompilerFlag)

function(sotoskop_harden target)
    set(compile "")
    set(link "")
    find_program(SOTOSKOP_DPKG_BUILDFLAGS dpkg-buildflags)
    if(SOTOSKOP_DPKG_BUILDFLAGS)
        set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(COMMAND ${SOTOSKOP_DPKG_BUILDFLAGS} --get ${kind}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
            separate_arguments(flags UNIX_COMMAND "${flags}")
            # Optimisation and debug information are the build type's; the prefix maps name
            # the folder dpkg-buildflags ran in.
            list(FILTER flags EXCLUDE REGEX "^-O|^-g|^-f[a-z-]*prefix-map=")
            if(kind STREQUAL "LDFLAGS")
                list(APPEND link ${flags})
            else()
                list(APPEND compile ${flags})
            endif()
        endforeach()
    else()
        set(compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
            -Werror=format-security)
        set(link -Wl,-z,relro -Wl,-z,now)
    endif()
    # Debian 12's dpkg predates these two, which later releases add to hardening=+all.
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "SOTOSKOP_HAS${flag}" known)
        check_cxx_compiler_flag(${flag} ${known})
        if(${known} AND NOT "${compile}" MATCHES "(^|;)${flag}")
            list(APPEND compile ${flag})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES compile)
    target_compile_options(${target} INTERFACE ${compile})
    # Fortify acts only in optimised code, and glibc warns without it: a hardened debug build
    # is optimised as far as debugging allows.
    target_compile_options(${target} INTERFACE $<$<CONFIG:Debug>:-Og>)
    target_link_options(${target} INTERFACE ${link})
    list(JOIN compile " " compile)
    list(JOIN link " " link)
    message(STATUS "Hardening: ${compile} ${link}")
endfunction()
