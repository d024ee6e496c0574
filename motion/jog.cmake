# The jog engine: the controller-facing motion logic (pendant_motion) and the widget side
# `jog` with the add-target dialog (pendant_jog).
pendant_add_library(pendant_motion
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/motion_values.cpp
        ${CMAKE_CURRENT_LIST_DIR}/motion_link.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_motion.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_arming.cpp
        ${CMAKE_CURRENT_LIST_DIR}/reference_motion.cpp
        ${CMAKE_CURRENT_LIST_DIR}/move_to.cpp
        ${CMAKE_CURRENT_LIST_DIR}/path_check.cpp
        ${CMAKE_CURRENT_LIST_DIR}/motion_threads.cpp
    PUBLIC_LIBS pendant_motion_shared rblib3 pendant_err pendant_common pendant_applog)

# The widget side: the jog engine object wired to the teaching page, the release guard, the
# posture and multi-turn choosers, and the add-target dialog.
pendant_add_library(pendant_jog AUTOMOC
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/jog.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog.h
        ${CMAKE_CURRENT_LIST_DIR}/jog_moves.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_record_list.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_posture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_release_guard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_release_guard.h
        ${CMAKE_CURRENT_LIST_DIR}/posture_keypads.cpp
    PUBLIC_LIBS pendant_motion pendant_ui pendant_history pendant_device Qt5::Widgets)

# The add-target dialog: its form logic lives in ui/, its build here with the jog engine.
pendant_add_library(pendant_add_target
    SOURCES ${CMAKE_SOURCE_DIR}/ui/add_target.cpp
    PUBLIC_LIBS pendant_ui pendant_teach pendant_motion)

# The jog engine built into the main window's teaching page.
pendant_add_library(pendant_window_jog
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_jog.cpp
    PUBLIC_LIBS pendant_jog pendant_add_target pendant_mainwindow)
