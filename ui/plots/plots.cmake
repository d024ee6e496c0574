# Plots of the teaching page: a strip chart drawn with QPainter (no chart library).
pendant_add_library(pendant_plots AUTOMOC
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/strip_chart.cpp ${CMAKE_CURRENT_LIST_DIR}/code_bars.cpp
    PUBLIC_LIBS Qt5::Widgets pendant_common pendant_applog)
