# The encoder reset wizard's page: its form, widgets and carriers over maintenance's steps.
pendant_add_library(pendant_encoder_page AUTOMOC
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/encoder_resetter.cpp
    PUBLIC_LIBS pendant_ui pendant_pending_indicator pendant_style_sheet pendant_maintenance pendant_common pendant_applog Qt5::Widgets)
