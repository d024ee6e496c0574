# Teach data exchange with the controller: preprocessor over the remote shell, teach files over FTP.
add_library(pendant_teaching STATIC ${CMAKE_CURRENT_LIST_DIR}/teaching.cpp)
target_include_directories(pendant_teaching PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_teaching
    PUBLIC pendant_remote pendant_teach pendant_common
    PRIVATE pendant_applog pendant_warnings)
