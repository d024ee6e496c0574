# The dialogs of the jog engine and the target record list: message boxes and the target
# fields' posture and multi-turn choosers (JogDialogs), the viewer's posture and multi-turn
# keypads, and the add-target dialog.
pendant_add_library(pendant_motion_dialogs
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/posture_keypads.cpp
        ${CMAKE_CURRENT_LIST_DIR}/posture_dialogs.cpp
    PUBLIC_LIBS pendant_ui pendant_motion)

pendant_add_library(pendant_add_target
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/add_target.cpp
    PUBLIC_LIBS pendant_ui pendant_teach pendant_motion)
