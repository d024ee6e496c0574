# The command-channel client Robot: JSON requests and replies over one TCP connection.
add_library(rblib3 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/rblib3.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rblib3_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rblib3_json.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rblib3_result.cpp)
target_include_directories(rblib3 PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(rblib3 PUBLIC pendant_common pendant_applog Threads::Threads PRIVATE pendant_warnings)
target_include_directories(rblib3 PRIVATE ${RAPIDJSON_INCLUDE_DIRS})
