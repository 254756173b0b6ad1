# The Word export against a recording double of the office.
tarnivo_add_test(test_word_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_word_export.cpp LIBS tarnivo_word_export LABEL widget)

# The same export with a real headless LibreOffice; needs the office module staged in dist/.
tarnivo_add_test(test_word_export_office SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_word_export_office.cpp
    LIBS tarnivo_word_export LABEL office TIMEOUT 300)
if(TARGET tarnivo_office)
    add_dependencies(test_word_export_office tarnivo_office)
endif()
