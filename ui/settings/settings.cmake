# The settings page: device tests, clocks, after-sales information, memo and software update,
# built into the main window.
target_sources(pendant_mainwindow PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/clock_fields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setting_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setting_page_update.cpp)
