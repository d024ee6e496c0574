# `jog`: the teaching page's motion widgets wired to the jog engine's logic (motion/), with the
# release guard of the hold-to-run buttons and the motion interlock; it implements the engine's
# MotionView and reaches message boxes and choosers through JogDialogs.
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
