add_library(tarnivo_text_export STATIC
    ${CMAKE_CURRENT_LIST_DIR}/TextExport.cpp ${CMAKE_CURRENT_LIST_DIR}/TextExport.h
    ${CMAKE_CURRENT_LIST_DIR}/TextExportLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/TextImport.cpp ${CMAKE_CURRENT_LIST_DIR}/TextImport.h
)
tarnivo_headers(tarnivo_text_export)
target_link_libraries(tarnivo_text_export PUBLIC tarnivo_sheet_core tarnivo_settings Qt6::Widgets PRIVATE tarnivo_gui)
tarnivo_strict(tarnivo_text_export)
