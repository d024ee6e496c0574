# The command-channel client Robot: JSON requests and replies over one TCP connection; and the
# controller link that owns it with its controller service and the channel's turn.
pendant_add_library(rblib3
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/channel_turn.cpp
        ${CMAKE_CURRENT_LIST_DIR}/controller_link.cpp
        ${CMAKE_CURRENT_LIST_DIR}/controller_service.cpp
        ${CMAKE_CURRENT_LIST_DIR}/rblib3.cpp
        ${CMAKE_CURRENT_LIST_DIR}/rblib3_commands.cpp
        ${CMAKE_CURRENT_LIST_DIR}/rblib3_json.cpp
        ${CMAKE_CURRENT_LIST_DIR}/rblib3_result.cpp
    PUBLIC_LIBS pendant_common pendant_applog Threads::Threads)
