# The jog engine: the controller-facing motion logic (pendant_motion) and the widget side
# `jog` with the add-target dialog (pendant_jog).
add_library(pendant_motion STATIC
    ${CMAKE_CURRENT_LIST_DIR}/motion_values.cpp
    ${CMAKE_CURRENT_LIST_DIR}/motion_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stoppable_sleep.cpp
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
