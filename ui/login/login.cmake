# Style_sheet: login and authority, model identification with its environments and version
# check, and the servo watcher of the teach panel.
pendant_add_library(pendant_style_sheet
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/style_sheet_rules.cpp
        ${CMAKE_CURRENT_LIST_DIR}/style_sheet.cpp
        ${CMAKE_CURRENT_LIST_DIR}/style_sheet_login.cpp
        ${CMAKE_CURRENT_LIST_DIR}/style_sheet_model.cpp
    PUBLIC_LIBS pendant_ui pendant_history pendant_device pendant_common pendant_applog Qt5::Widgets)
