# The jog engine: the controller-facing motion logic (pendant_motion) and the widget side
# `jog` with the add-target dialog (pendant_jog).
add_library(pendant_motion STATIC
    ${CMAKE_CURRENT_LIST_DIR}/motion_values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/motion_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jog_motion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hold_arming.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reference_motion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/move_to.cpp
    ${CMAKE_CURRENT_LIST_DIR}/path_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/motion_threads.cpp)
target_include_directories(pendant_motion PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_motion
    PUBLIC pendant_motion_shared rblib3 pendant_err pendant_common pendant_applog
    PRIVATE pendant_warnings)

# The widget side: the jog engine object wired to the teaching page, the release guard, the
# posture and multi-turn choosers, and the add-target dialog.
add_library(pendant_jog STATIC
    ${CMAKE_CURRENT_LIST_DIR}/jog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jog.h
    ${CMAKE_CURRENT_LIST_DIR}/jog_moves.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jog_record_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jog_posture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hold_release_guard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hold_release_guard.h
    ${CMAKE_CURRENT_LIST_DIR}/posture_keypads.cpp)
set_target_properties(pendant_jog PROPERTIES AUTOMOC ON)
target_include_directories(pendant_jog PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_jog
    PUBLIC pendant_motion pendant_ui pendant_history pendant_device Qt5::Widgets
    PRIVATE pendant_warnings)

# The add-target dialog: its form logic lives in ui/, its build here with the jog engine.
add_library(pendant_add_target STATIC ${CMAKE_SOURCE_DIR}/ui/add_target.cpp)
target_include_directories(pendant_add_target PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_add_target PUBLIC pendant_ui pendant_teach pendant_motion PRIVATE pendant_warnings)

# The jog engine built into the main window's teaching page.
add_library(pendant_window_jog STATIC ${CMAKE_CURRENT_LIST_DIR}/window_jog.cpp)
target_include_directories(pendant_window_jog PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_window_jog
    PUBLIC pendant_jog pendant_add_target pendant_mainwindow
    PRIVATE pendant_warnings)
