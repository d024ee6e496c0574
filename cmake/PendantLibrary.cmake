# pendant_add_library(<name> [AUTOMOC] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library of the pendant: includes are written from the repository root, the
# project's warnings apply to its own sources only, and AUTOMOC is set on the target when asked.
# Anything a library needs beyond that (extra includes, definitions, sources) follows the call.
function(pendant_add_library name)
    cmake_parse_arguments(L "AUTOMOC" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    if(L_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "pendant_add_library(${name}): unknown arguments: ${L_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT L_SOURCES)
        message(FATAL_ERROR "pendant_add_library(${name}): SOURCES is required")
    endif()
    add_library(${name} STATIC ${L_SOURCES})
    if(L_AUTOMOC)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS} pendant_warnings)
endfunction()
