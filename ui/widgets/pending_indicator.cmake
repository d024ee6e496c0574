# The line that names what the screen waits for from the controller: on the main window and on
# full-screen dialogs that cover it.
pendant_add_library(pendant_pending_indicator AUTOMOC
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pending_indicator.cpp
    PUBLIC_LIBS rblib3 pendant_common Qt5::Widgets)
