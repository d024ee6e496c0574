# Start-up and shutdown (library, so tests can run the sequence in-process) and the program TP.
pendant_add_library(pendant_startup AUTOMOC
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/gui_stall_watchdog.cpp
        ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
        ${CMAKE_CURRENT_LIST_DIR}/startup_options.cpp
        ${CMAKE_CURRENT_LIST_DIR}/startup_address.cpp
        ${CMAKE_CURRENT_LIST_DIR}/startup_terminate.cpp
        ${CMAKE_CURRENT_LIST_DIR}/terminate_words.cpp
        ${CMAKE_CURRENT_LIST_DIR}/startup_signals.cpp
        ${CMAKE_CURRENT_LIST_DIR}/startup_screenshots.cpp
        ${CMAKE_CURRENT_LIST_DIR}/init_window.cpp
        ${CMAKE_CURRENT_LIST_DIR}/plant_screen.cpp
        ${CMAKE_CURRENT_LIST_DIR}/status_header_feed.cpp
    PUBLIC_LIBS
        pendant_supervision_start pendant_mainwindow pendant_window_jog pendant_maintenance pendant_ui pendant_device rblib3 pendant_motion_shared pendant_common pendant_applog
        Qt5::Widgets)

# The program is built straight into the staged working folder: <stage>/dist/TP beside the
# data files, with the forms, images and fonts one folder up, as on the pendant.
add_executable(TP ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(TP PRIVATE pendant_startup pendant_warnings)
set_target_properties(TP PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PENDANT_STAGE_DIR}/dist)
# The start-up tool check copies the staged controller tools from the working folder.
add_dependencies(TP pendant_stage_resources pendant_teach_org controller_tools k730shm)
install(TARGETS TP RUNTIME DESTINATION dist)
include(${CMAKE_CURRENT_LIST_DIR}/window_jog.cmake)
