# The main window: construction, navigation, input routing, controller reset, memo.
pendant_add_library(pendant_mainwindow AUTOMOC
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_style.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_navigation.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_page_switch.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_input.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_memo.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_reset.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_events.cpp
        ${CMAKE_CURRENT_LIST_DIR}/mainwindow_help.cpp
    PUBLIC_LIBS
        pendant_ui pendant_event_log pendant_teach pendant_teaching pendant_history pendant_remote pendant_common
        pendant_applog pendant_motion_shared rblib3 pendant_maintenance pendant_encoder_page pendant_device Qt5::Widgets)
