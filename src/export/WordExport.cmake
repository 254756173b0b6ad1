# The Word export: the export itself, typePriceList (Header.cpp) and the module loader go into the
# program; the LibreOffice side is a module of its own, loaded on first use, so
# that the program never links the office's libraries.
add_library(tarnivo_word_export STATIC
    ${CMAKE_CURRENT_LIST_DIR}/WordExport.cpp ${CMAKE_CURRENT_LIST_DIR}/WordExport.h
    ${CMAKE_CURRENT_LIST_DIR}/word/WordApplication.h
    ${CMAKE_CURRENT_LIST_DIR}/word/OfficeOptions.h
    ${CMAKE_CURRENT_LIST_DIR}/word/Header.cpp ${CMAKE_CURRENT_LIST_DIR}/word/Header.h
    ${CMAKE_CURRENT_LIST_DIR}/word/WordMessage.cpp ${CMAKE_CURRENT_LIST_DIR}/word/WordMessage.h
    ${CMAKE_CURRENT_LIST_DIR}/word/OfficeModule.cpp ${CMAKE_CURRENT_LIST_DIR}/word/OfficeModule.h
)
tarnivo_headers(tarnivo_word_export)
target_link_libraries(tarnivo_word_export PUBLIC tarnivo_sheet_core tarnivo_settings Qt6::Widgets PRIVATE tarnivo_gui)
tarnivo_strict(tarnivo_word_export)

# --- The LibreOffice module -------------------------------------------------
# No fuzz target reaches the office, and a module built with the fuzzing sanitizers would need
# their run time from the program that loads it: fuzz builds leave it out.
if(TARNIVO_FUZZ)
    return()
endif()
set(TARNIVO_OFFICE_PROGRAM_DIR /usr/lib/libreoffice/program CACHE PATH "LibreOffice's program folder")
set(TARNIVO_OFFICE_SDK_DIR /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice SDK folder (libreoffice-dev)")
find_program(TARNIVO_CPPUMAKER cppumaker HINTS ${TARNIVO_OFFICE_SDK_DIR}/bin NO_DEFAULT_PATH)

if(NOT TARNIVO_CPPUMAKER OR NOT EXISTS ${TARNIVO_OFFICE_PROGRAM_DIR}/types/offapi.rdb)
    message(WARNING "LibreOffice SDK not found: no office module; the Word export will report no office")
    return()
endif()

# C++ headers for the UNO types the module uses (and, by default, all they depend on).
set(_uno_types
    com.sun.star.uno.XComponentContext com.sun.star.uno.DeploymentException
    com.sun.star.uno.Exception com.sun.star.uno.RuntimeException
    com.sun.star.bridge.UnoUrlResolver com.sun.star.bridge.XUnoUrlResolver
    com.sun.star.connection.NoConnectException com.sun.star.connection.ConnectionSetupException
    com.sun.star.frame.Desktop com.sun.star.frame.XDesktop2 com.sun.star.frame.XComponentLoader
    com.sun.star.frame.XController com.sun.star.frame.XFrame com.sun.star.frame.XModel
    com.sun.star.frame.XStorable
    com.sun.star.awt.XWindow com.sun.star.awt.XTopWindow2
    com.sun.star.beans.PropertyValue com.sun.star.beans.XPropertySet
    com.sun.star.beans.UnknownPropertyException com.sun.star.beans.PropertyVetoException
    com.sun.star.container.XNameAccess
    com.sun.star.io.IOException com.sun.star.task.ErrorCodeIOException
    com.sun.star.lang.DisposedException com.sun.star.lang.IllegalArgumentException
    com.sun.star.lang.XMultiServiceFactory com.sun.star.lang.XComponent
    com.sun.star.style.NumberingType com.sun.star.style.ParagraphAdjust
    com.sun.star.style.XStyleFamiliesSupplier
    com.sun.star.text.PageNumberType com.sun.star.text.XText com.sun.star.text.XTextContent
    com.sun.star.text.XTextCursor com.sun.star.text.XTextDocument com.sun.star.text.XTextViewCursor
    com.sun.star.text.XTextViewCursorSupplier
    com.sun.star.view.XViewSettingsSupplier
)
set(_uno_include ${CMAKE_CURRENT_BINARY_DIR}/uno-include)
set(_uno_type_args)
foreach(type IN LISTS _uno_types)
    list(APPEND _uno_type_args -T${type})
endforeach()
add_custom_command(
    OUTPUT ${_uno_include}/generated.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_uno_include}
    COMMAND ${TARNIVO_CPPUMAKER} -Gc -O${_uno_include} ${_uno_type_args}
            ${TARNIVO_OFFICE_PROGRAM_DIR}/types.rdb ${TARNIVO_OFFICE_PROGRAM_DIR}/types/offapi.rdb
    COMMAND ${CMAKE_COMMAND} -E touch ${_uno_include}/generated.stamp
    DEPENDS ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Generating UNO headers"
    VERBATIM)
add_custom_target(tarnivo_uno_headers DEPENDS ${_uno_include}/generated.stamp)

# What a UNO client here compiles and links with: the office module, and the
# benchmark that drives the office directly. The program itself never links it.
add_library(tarnivo_uno INTERFACE)
add_dependencies(tarnivo_uno tarnivo_uno_headers)
target_include_directories(tarnivo_uno SYSTEM INTERFACE ${_uno_include} ${TARNIVO_OFFICE_SDK_DIR}/include)
target_compile_definitions(tarnivo_uno INTERFACE LINUX UNX CPPU_ENV=gcc3
    TARNIVO_OFFICE_PROGRAM_DIR="${TARNIVO_OFFICE_PROGRAM_DIR}")
target_link_libraries(tarnivo_uno INTERFACE
    ${TARNIVO_OFFICE_SDK_DIR}/lib/libuno_cppuhelpergcc3.so
    ${TARNIVO_OFFICE_SDK_DIR}/lib/libuno_cppu.so
    ${TARNIVO_OFFICE_SDK_DIR}/lib/libuno_sal.so)
# The UNO bridge makes its proxies' virtual tables at run time, without type
# information for the sanitizer's vptr check to verify.
if(TARNIVO_SANITIZE)
    target_compile_options(tarnivo_uno INTERFACE -fno-sanitize=vptr)
endif()
# The office's libraries find each other in its program folder, at link time and at run time.
target_link_options(tarnivo_uno INTERFACE
    -Wl,-rpath-link,${TARNIVO_OFFICE_PROGRAM_DIR} -Wl,-rpath,${TARNIVO_OFFICE_PROGRAM_DIR})

add_library(tarnivo_office MODULE
    ${CMAKE_CURRENT_LIST_DIR}/word/libreoffice/Module.cpp
    ${CMAKE_CURRENT_LIST_DIR}/word/libreoffice/LibreOfficeApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/word/libreoffice/LibreOfficeApplication.h
    ${CMAKE_CURRENT_LIST_DIR}/word/libreoffice/UnoErrors.cpp
    ${CMAKE_CURRENT_LIST_DIR}/word/libreoffice/UnoErrors.h
    # The interface it implements.
    ${CMAKE_CURRENT_LIST_DIR}/word/WordApplication.h ${CMAKE_CURRENT_LIST_DIR}/word/OfficeOptions.h
)
tarnivo_headers(tarnivo_office)
target_link_libraries(tarnivo_office PRIVATE Qt6::Core tarnivo_uno)
target_link_options(tarnivo_office PRIVATE -Wl,--no-undefined)
# Its run path is the office's program folder alone (set above), in the build tree as
# installed: CMake's own would add the SDK's link-time folder and an empty entry,
# which the loader reads as the current folder.
set_target_properties(tarnivo_office PROPERTIES
    SKIP_BUILD_RPATH ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${TARNIVO_DIST_DIR})
tarnivo_strict(tarnivo_office)
add_dependencies(tarnivo_modules tarnivo_office)
