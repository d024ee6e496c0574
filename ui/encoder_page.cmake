# The line that names what the screen waits for from the controller: on the main window and on
# full-screen dialogs that cover it.
pendant_add_library(pendant_pending_indicator AUTOMOC
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pending_indicator.cpp
    PUBLIC_LIBS rblib3 pendant_common Qt5::Widgets)
# The encoder reset wizard's page: its form, widgets and carriers over maintenance's steps.
pendant_add_library(pendant_encoder_page AUTOMOC
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/encoder_resetter.cpp
    PUBLIC_LIBS pendant_ui pendant_pending_indicator pendant_style_sheet pendant_maintenance pendant_common pendant_applog Qt5::Widgets)
