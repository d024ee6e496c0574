# The jog engine: the controller-facing motion logic (pendant_motion) and the engine `jog`
# wired to the teaching page's motion widgets (pendant_jog). Its dialogs are ui/'s.
pendant_add_library(pendant_motion
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/motion_values.cpp
        ${CMAKE_CURRENT_LIST_DIR}/motion_link.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_motion.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_arming.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_state_view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/reference_motion.cpp
        ${CMAKE_CURRENT_LIST_DIR}/move_to.cpp
        ${CMAKE_CURRENT_LIST_DIR}/path_check.cpp
        ${CMAKE_CURRENT_LIST_DIR}/motion_threads.cpp
    PUBLIC_LIBS pendant_motion_shared rblib3 pendant_err pendant_common pendant_applog)

# The jog engine object wired to the teaching page's widgets and the release guard; it reaches
# message boxes and choosers through JogDialogs.
pendant_add_library(pendant_jog AUTOMOC
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/jog.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog.h
        ${CMAKE_CURRENT_LIST_DIR}/jog_moves.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_record_list.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_posture.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_release_guard.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_release_guard.h
        ${CMAKE_CURRENT_LIST_DIR}/motion_interlock.cpp
        ${CMAKE_CURRENT_LIST_DIR}/motion_interlock.h
    PUBLIC_LIBS pendant_motion pendant_history pendant_device Qt5::Widgets)
