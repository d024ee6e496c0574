# Remote shell and file copy over SSH (libssh), FTP (libcurl).
add_library(pendant_remote STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ssh_login.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ssh_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ssh_file_copy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ftp_client.cpp)
target_include_directories(pendant_remote PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_remote
    PUBLIC pendant_common Qt5::Core
    PRIVATE PkgConfig::LIBSSH CURL::libcurl pendant_warnings)
