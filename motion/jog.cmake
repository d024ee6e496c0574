# The jog engine's motion logic (pendant_motion): jogging, move to target and back, the path
# check, reference positions, hold arming, hold-to-run through the controller service and the
# loops, reaching the screen through MotionView.
# The teaching page wires its widgets to it in ui/ (pendant_jog).
pendant_add_library(pendant_motion
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/motion_link.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_motion.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_arming.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hold_to_run.cpp
        ${CMAKE_CURRENT_LIST_DIR}/command_requests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/jog_state_view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/reference_motion.cpp
        ${CMAKE_CURRENT_LIST_DIR}/move_to.cpp
        ${CMAKE_CURRENT_LIST_DIR}/path_check.cpp
        ${CMAKE_CURRENT_LIST_DIR}/motion_threads.cpp
    PUBLIC_LIBS pendant_motion_shared rblib3 pendant_err pendant_event_log pendant_common pendant_applog)
