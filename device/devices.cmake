# Operation history: the three-file ring and its view.
pendant_add_library(pendant_history
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/history.cpp
        ${CMAKE_CURRENT_LIST_DIR}/history_view.cpp
    PUBLIC_LIBS pendant_common Qt5::Widgets)

# Pendant devices: GPIO lamp and vibration, buzzer, DS1307 clock, controller clock, load figures.
pendant_add_library(pendant_device
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/device.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ds1307.cpp
        ${CMAKE_CURRENT_LIST_DIR}/i2c_bus.cpp
        ${CMAKE_CURRENT_LIST_DIR}/gpio_pins.cpp
        ${CMAKE_CURRENT_LIST_DIR}/sound_player.cpp
        ${CMAKE_CURRENT_LIST_DIR}/pendant_load.cpp
    PUBLIC_LIBS pendant_common pendant_applog pendant_remote Qt5::Core PkgConfig::SDL2_MIXER
    PRIVATE_LIBS PkgConfig::LIBGPIOD)

# The buzzer sound (made by tools/make_buzzer_sound.sh) is read from the working folder.
configure_file(${CMAKE_SOURCE_DIR}/dist/Buzzer_Sound.mp3 ${PENDANT_STAGE_DIR}/dist/Buzzer_Sound.mp3 COPYONLY)
install(FILES ${CMAKE_SOURCE_DIR}/dist/Buzzer_Sound.mp3 DESTINATION dist)
