# CPack runs this on the staged files of the Debian package, before it packs them (CPACK_PRE_BUILD_SCRIPTS).
#
# - The ELF files lose their .comment sections, the compilers' version strings, as dh_strip does
#   for Debian's own packages.
# - Their library dependencies come from dpkg-shlibdeps here instead of from CPack's own run
#   (CPACK_DEBIAN_PACKAGE_SHLIBDEPS): that one also writes maintainer scripts calling ldconfig for
#   any shared object under /usr/lib. Ours are private modules in the program's folder, loaded by
#   path, so there is nothing for ldconfig to do and the package needs no maintainer scripts.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

file(GLOB_RECURSE _tarnivo_staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(_tarnivo_elf_files)
foreach(_file IN LISTS _tarnivo_staged_files)
    if(NOT IS_SYMLINK "${_file}")
        file(READ "${_file}" _magic LIMIT 4 HEX)
        if(_magic STREQUAL "7f454c46")
            list(APPEND _tarnivo_elf_files "${_file}")
        endif()
    endif()
endforeach()
if(NOT _tarnivo_elf_files)
    return()
endif()

foreach(_file IN LISTS _tarnivo_elf_files)
    execute_process(COMMAND "${CPACK_TARNIVO_OBJCOPY}" --remove-section=.comment "${_file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# dpkg-shlibdeps works in a source package's folder: it wants a debian/control, even an empty one.
set(_scratch "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${_scratch}/debian")
file(WRITE "${_scratch}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${_tarnivo_elf_files}
    WORKING_DIRECTORY "${_scratch}"
    OUTPUT_VARIABLE _output ERROR_VARIABLE _errors RESULT_VARIABLE _status)
if(NOT _status EQUAL 0 OR NOT _output MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${_status}):\n${_errors}${_output}")
endif()
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
