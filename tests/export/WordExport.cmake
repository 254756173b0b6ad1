# The Word export against a recording double of the office.
tarnivo_add_test(test_word_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_word_export.cpp LIBS tarnivo_word_export LABEL widget)

# The same export with a real headless LibreOffice; needs the office module staged in dist/.
tarnivo_add_test(test_word_export_office SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_word_export_office.cpp
    LIBS tarnivo_word_export LABEL office TIMEOUT 300)
if(TARGET tarnivo_office)
    add_dependencies(test_word_export_office tarnivo_office)
endif()
if(TARNIVO_SANITIZE)
    # The office's runtime keeps its bootstrap and type data until the process ends.
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/office_lsan.supp
        "leak:libuno_sal.so\nleak:libuno_cppu.so\nleak:libuno_cppuhelpergcc3.so\n")
    set_property(TEST test_word_export_office APPEND PROPERTY ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_BINARY_DIR}/office_lsan.supp")
endif()
