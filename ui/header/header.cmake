# The status header in the top menu of every page.
target_sources(pendant_mainwindow PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/status_header.cpp)
