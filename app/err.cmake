# The controller's error texts and the operator texts for unknown keys.
add_library(pendant_err STATIC ${CMAKE_CURRENT_LIST_DIR}/err.cpp)
target_include_directories(pendant_err PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_err PUBLIC rblib3 PRIVATE pendant_warnings)
