# Operation history: the three-file ring and its view.
add_library(pendant_history STATIC
    ${CMAKE_CURRENT_LIST_DIR}/history.cpp
    ${CMAKE_CURRENT_LIST_DIR}/history_view.cpp)
target_include_directories(pendant_history PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_history PUBLIC pendant_common Qt5::Widgets PRIVATE pendant_warnings)

# Pendant devices: GPIO lamp and vibration, buzzer, DS1307 clock, controller clock, load figures.
add_library(pendant_device STATIC
    ${CMAKE_CURRENT_LIST_DIR}/device.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ds1307.cpp
    ${CMAKE_CURRENT_LIST_DIR}/i2c_bus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpio_pins.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound_player.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pendant_load.cpp)
target_include_directories(pendant_device PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pendant_device
    PUBLIC pendant_common pendant_applog pendant_remote Qt5::Core PkgConfig::SDL2_MIXER
    PRIVATE PkgConfig::LIBGPIOD pendant_warnings)

# The buzzer sound (made by tools/make_buzzer_sound.sh) is read from the working folder.
configure_file(${CMAKE_SOURCE_DIR}/dist/Buzzer_Sound.mp3 ${PENDANT_STAGE_DIR}/dist/Buzzer_Sound.mp3 COPYONLY)
install(FILES ${CMAKE_SOURCE_DIR}/dist/Buzzer_Sound.mp3 DESTINATION dist)
