# CPack runs this on the staged files of the Debian package, before it packs them (CPACK_PRE_BUILD_SCRIPTS).
#
# - The ELF files lose their .comment sections, the compilers' version strings, as dh_strip does
#   for Debian's own packages.
# - Their library dependencies come from dpkg-shlibdeps here instead of from CPack's own run
#   (CPACK_DEBIAN_PACKAGE_SHLIBDEPS): that one also writes maintainer scripts calling ldconfig for
#   any shared object under /usr/lib. Ours are private modules in the program's folder, loaded by
#   path, so there is nothing for ldconfig to do and the package needs no maintainer scripts.
#   The office module's libraries (LibreOffice's UNO runtime) go to Recommends: the module is
#   loaded only when a Word export is asked for, and without the office it says none is installed,
#   so the program installs and runs without any part of the office.
# - Every time in the package is the time of the last commit (SOURCE_DATE_EPOCH, as Debian's
#   reproducible builds define it), unless one is given: two builds of one commit are the same
#   byte for byte. CPack stamps the archive members and its control files with it; the staged
#   files' own times are clamped to it here.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_TARNIVO_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _status)
    if(NOT _status EQUAL 0 OR NOT _epoch MATCHES "^[0-9]+$")
        # Not a git checkout (a source tarball): the time the changelog gives its latest entry.
        execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_TARNIVO_SOURCE_DIR}/packaging/debian/changelog"
            -STimestamp OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")
endif()
execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -newermt "@$ENV{SOURCE_DATE_EPOCH}"
    -exec touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} {} +
    COMMAND_ERROR_IS_FATAL ANY)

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
    # objcopy wrote the file anew.
    execute_process(COMMAND touch --date=@$ENV{SOURCE_DATE_EPOCH} "${_file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The program and the modules it cannot start without, and the office module.
set(_tarnivo_required)
set(_tarnivo_office)
foreach(_file IN LISTS _tarnivo_elf_files)
    get_filename_component(_name "${_file}" NAME)
    if(_name STREQUAL "libtarnivo_office.so")
        list(APPEND _tarnivo_office "-e${_file}")
    else()
        list(APPEND _tarnivo_required "-e${_file}")
    endif()
endforeach()
if(_tarnivo_office)
    list(PREPEND _tarnivo_office -dRecommends)
endif()

# dpkg-shlibdeps works in a source package's folder: it wants a debian/control, even an empty one.
set(_scratch "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${_scratch}/debian")
file(WRITE "${_scratch}/debian/control" "")
execute_process(COMMAND dpkg-shlibdeps --ignore-missing-info -O ${_tarnivo_required} ${_tarnivo_office}
    WORKING_DIRECTORY "${_scratch}"
    OUTPUT_VARIABLE _output ERROR_VARIABLE _errors RESULT_VARIABLE _status)
if(NOT _status EQUAL 0 OR NOT _output MATCHES "shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${_status}):\n${_errors}${_output}")
endif()
set(_depends "${CMAKE_MATCH_1}")
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${_depends}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_depends}")
endif()
if(_output MATCHES "shlibs:Recommends=([^\n]+)")
    if(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
        string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", ${CMAKE_MATCH_1}")
    else()
        set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
    endif()
endif()
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
message(STATUS "Recommends: ${CPACK_DEBIAN_PACKAGE_RECOMMENDS}")
