# The controller's error texts and the operator texts for unknown keys.
pendant_add_library(pendant_err SOURCES ${CMAKE_CURRENT_LIST_DIR}/err.cpp PUBLIC_LIBS rblib3)
