# Teach data: the teach file reader/writer with its tables, the teach data model, and the
# template teach file "org" shipped in the working folder.

# The format code needs no Qt: the fuzz target builds these sources with another compiler.
set(PENDANT_TEACH_FORMAT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kvp_exception.cpp
    ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teach_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/python_json_writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teach_json_reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teach_document.cpp
    ${CMAKE_CURRENT_LIST_DIR}/teach_old_layout.cpp
    CACHE INTERNAL "Teach file format sources without Qt")

# The teach file format with the teach data model on top.
pendant_add_library(pendant_teach
    SOURCES
        ${PENDANT_TEACH_FORMAT_SOURCES}
        ${CMAKE_CURRENT_LIST_DIR}/kovateach_KVP.cpp
        ${CMAKE_CURRENT_LIST_DIR}/pendant_clock.cpp
        ${CMAKE_CURRENT_LIST_DIR}/temp_teach_data.cpp
        ${CMAKE_CURRENT_LIST_DIR}/target_cells.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tool_offset_rows.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teach_diff.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teach_versions.cpp
    PUBLIC_LIBS pendant_common pendant_applog Qt5::Core)
# RapidJSON is header-only; Debian's package config names only its include folder.
if(NOT RAPIDJSON_INCLUDE_DIRS STREQUAL "/usr/include")
    target_include_directories(pendant_teach SYSTEM PUBLIC ${RAPIDJSON_INCLUDE_DIRS})
endif()

# The template teach file: staged into the working folder of the staged tree and installed.
set(PENDANT_TEACH_ORG_STAGED ${PENDANT_STAGE_DIR}/dist/org)
add_custom_command(OUTPUT ${PENDANT_TEACH_ORG_STAGED}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PENDANT_STAGE_DIR}/dist
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/org ${PENDANT_TEACH_ORG_STAGED}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/org
    COMMENT "Staging the template teach file org")
add_custom_target(pendant_teach_org ALL DEPENDS ${PENDANT_TEACH_ORG_STAGED})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/org DESTINATION dist)
