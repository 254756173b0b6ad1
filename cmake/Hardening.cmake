# Debian's usual hardening, for every target (the program, its modules, the tests that load them):
#   - a stack protector in each function with a local array or a local whose address is taken;
#   - the relocations made read-only after start-up and all symbols bound at start (relro, now),
#     so that no writable table of function addresses is left to overwrite;
#   - the checked variants of the string and memory functions (_FORTIFY_SOURCE=2) where the
#     compiler optimises: they need the optimiser to know the buffer sizes, and gcc warns without it.
#     The sanitizer builds leave them out, since the sanitizers replace those same functions.
#   - position independent executables, which gcc on Debian makes by default; check_pie_supported()
#     lets CMake ask for them itself (CMAKE_POSITION_INDEPENDENT_CODE is on).
include(CheckPIESupported)
check_pie_supported()

add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)
if(NOT TARNIVO_SANITIZE AND NOT TARNIVO_FUZZ)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
