# Compiler warnings and sanitizers shared by every target of the project.
add_library(pendant_warnings INTERFACE)
target_compile_options(pendant_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(PENDANT_WERROR)
    target_compile_options(pendant_warnings INTERFACE -Werror)
endif()

if(PENDANT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
