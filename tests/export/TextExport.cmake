tarnivo_add_test(test_text_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_text_export.cpp LIBS tarnivo_text_export LABEL widget)
tarnivo_add_test(test_text_export_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_text_export_window.cpp LIBS tarnivo_sheet LABEL widget)
