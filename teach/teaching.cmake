#Teach data exchange with the controller : preprocessor over the remote shell, teach files over FTP.
pendant_add_library(pendant_teaching SOURCES ${CMAKE_CURRENT_LIST_DIR} /
                    teaching.cpp PUBLIC_LIBS pendant_remote pendant_teach pendant_common PRIVATE_LIBS pendant_applog)
