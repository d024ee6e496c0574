# The jog engine built into the main window's teaching page, with the screen's dialogs plugged in.
pendant_add_library(pendant_window_jog
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_jog.cpp
    PUBLIC_LIBS pendant_jog pendant_motion_dialogs pendant_add_target pendant_mainwindow)
