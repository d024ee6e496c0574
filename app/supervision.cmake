# Supervision: the status poller VARO (record parsing, display decisions, pass logic, thread),
# the alarm, link and I/O watchers, and the screen side that shows what they report.
add_library(pendant_supervision STATIC
    ${CMAKE_CURRENT_LIST_DIR}/varo_record.cpp
    ${CMAKE_CURRENT_LIST_DIR}/varo_display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/varo_pass.cpp
    ${CMAKE_CURRENT_LIST_DIR}/varo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/watchers_alarm.cpp
    ${CMAKE_CURRENT_LIST_DIR}/watchers_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/watchers_io.cpp)
target_include_directories(pendant_supervision PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_supervision
    PUBLIC pendant_err pendant_teach pendant_remote pendant_device rblib3 pendant_motion_shared pendant_applog
           Qt5::Core Qt5::Network
    PRIVATE pendant_warnings)

# The screen side of the poller.
add_library(pendant_supervision_screen STATIC ${CMAKE_CURRENT_LIST_DIR}/varo_screen.cpp)
set_target_properties(pendant_supervision_screen PROPERTIES AUTOMOC ON)
target_include_directories(pendant_supervision_screen PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_supervision_screen
    PUBLIC pendant_supervision pendant_style_sheet pendant_ui Qt5::Widgets
    PRIVATE pendant_warnings)

# The start and end of supervision on the main window (start_supervision).
add_library(pendant_supervision_start STATIC ${CMAKE_CURRENT_LIST_DIR}/supervision.cpp)
target_include_directories(pendant_supervision_start PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_supervision_start
    PUBLIC pendant_supervision_screen pendant_mainwindow
    PRIVATE pendant_warnings)
