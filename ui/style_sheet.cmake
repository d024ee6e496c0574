# Style_sheet: login and authority, model identification with its environments and version
# check, and the servo watcher of the teach panel.
add_library(pendant_style_sheet STATIC
    ${CMAKE_CURRENT_LIST_DIR}/style_sheet_rules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/style_sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/style_sheet_login.cpp
    ${CMAKE_CURRENT_LIST_DIR}/style_sheet_model.cpp)
target_include_directories(pendant_style_sheet PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_style_sheet
    PUBLIC pendant_ui pendant_history pendant_device pendant_common pendant_applog Qt5::Widgets
    PRIVATE pendant_warnings)
