# The Events page: the event log's list with its filters and details, built into the main window.
target_sources(pendant_mainwindow PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/events_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/events_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/event_details.cpp)
target_link_libraries(pendant_mainwindow PUBLIC pendant_plots)
