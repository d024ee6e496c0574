# Remote shell and file copy over SSH (libssh), FTP (libcurl).
pendant_add_library(pendant_remote
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ssh_login.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ssh_deadline.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ssh_session.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ssh_file_copy.cpp
        ${CMAKE_CURRENT_LIST_DIR}/scp_copy.cpp
        ${CMAKE_CURRENT_LIST_DIR}/remote_replace.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ftp_client.cpp
    PUBLIC_LIBS pendant_common Qt5::Core
    PRIVATE_LIBS PkgConfig::LIBSSH CURL::libcurl)
