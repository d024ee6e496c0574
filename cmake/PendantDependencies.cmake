# Every third-party library the pendant uses, found once for the whole tree.
# All come from Debian packages installed by scripts/setup.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC OFF)
set(CMAKE_AUTORCC OFF)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets UiTools Network Sql Test)
find_package(Threads REQUIRED)
find_package(spdlog REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSSH REQUIRED IMPORTED_TARGET libssh)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(LIBGPIOD REQUIRED IMPORTED_TARGET libgpiod)
# The plant link: MQTT client and the Sparkplug B payload (protobuf).
pkg_check_modules(LIBMOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
find_package(Protobuf REQUIRED)
if(PENDANT_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(PENDANT_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()

# RapidJSON must write NaN and Infinity (teach files hold them); set for every target so no
# translation unit sees a different writer configuration.
add_compile_definitions(RAPIDJSON_WRITE_DEFAULT_FLAGS=kWriteNanAndInfFlag RAPIDJSON_HAS_STDSTRING=1)
