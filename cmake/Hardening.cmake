# The hardening Debian 12 builds its own packages with (dpkg-buildflags with hardening=+all), for
# every target (the program, its modules, the tests that load them):
#   - a stack protector in each function with a local array or a local whose address is taken;
#   - stack clash protection: a function with a large frame touches each page of it in turn, so
#     that the stack cannot be made to jump over the guard page into another mapping;
#   - control-flow protection (Intel CET): indirect jumps and returns land only where the
#     compiler put an end-branch marker or on the shadow stack's address;
#   - the relocations made read-only after start-up and all symbols bound at start (relro, now),
#     so that no writable table of function addresses is left to overwrite;
#   - the checked variants of the string and memory functions (_FORTIFY_SOURCE=2) where the
#     compiler optimises: they need the optimiser to know the buffer sizes, and gcc warns without it.
#     The sanitizer and fuzzer builds leave them out, since the sanitizers replace those functions.
#   - format strings checked, and one that is not a literal and has no arguments an error;
#   - position independent executables, which gcc on Debian makes by default; check_pie_supported()
#     lets CMake ask for them itself (CMAKE_POSITION_INDEPENDENT_CODE is on).
include(CheckPIESupported)
include(CheckCXXCompilerFlag)
check_pie_supported()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
foreach(_flag IN ITEMS -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "TARNIVO_HAS${_flag}" _result)
    check_cxx_compiler_flag(${_flag} ${_result})
    if(${_result})
        add_compile_options(${_flag})
    endif()
endforeach()
add_link_options(LINKER:-z,relro LINKER:-z,now)
if(NOT TARNIVO_SANITIZE AND NOT TARNIVO_FUZZ)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
