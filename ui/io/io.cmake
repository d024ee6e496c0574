# The I/O page and the teaching page's output panel: switches, paging and the indicators the
# I/O refresh shows through its view.
pendant_add_library(pendant_io_page
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/io_page.cpp ${CMAKE_CURRENT_LIST_DIR}/io_page_indicators.cpp
    PUBLIC_LIBS pendant_io pendant_ui
    PRIVATE_LIBS pendant_applog)
