#Supervision : the status poller VARO(record parsing, display decisions, pass logic, thread),
#the alarm, link and I / O watchers, and the screen side that shows what they report.
pendant_add_library(pendant_supervision SOURCES ${CMAKE_CURRENT_LIST_DIR} / varo_record.cpp ${CMAKE_CURRENT_LIST_DIR} /
                    varo_display.cpp ${CMAKE_CURRENT_LIST_DIR} / varo_pass.cpp ${CMAKE_CURRENT_LIST_DIR} /
                    varo.cpp ${CMAKE_CURRENT_LIST_DIR} / watchers_alarm.cpp ${CMAKE_CURRENT_LIST_DIR} /
                    link_probe.cpp ${CMAKE_CURRENT_LIST_DIR} / watchers_link.cpp ${CMAKE_CURRENT_LIST_DIR} /
                    watchers_io.cpp ${CMAKE_CURRENT_LIST_DIR} / event_watch.cpp ${CMAKE_CURRENT_LIST_DIR} /
                    plant_feed.cpp PUBLIC_LIBS pendant_plant pendant_event_log pendant_err pendant_teach pendant_remote
                        pendant_device rblib3 pendant_motion_shared pendant_applog Qt5::Core Qt5::Network)

#The screen side of the poller.
    pendant_add_library(pendant_supervision_screen AUTOMOC SOURCES ${CMAKE_CURRENT_LIST_DIR} /
                        varo_screen.cpp PUBLIC_LIBS pendant_supervision pendant_style_sheet pendant_ui Qt5::Widgets)

#The start and end of supervision on the main window(start_supervision).
        pendant_add_library(pendant_supervision_start SOURCES ${CMAKE_CURRENT_LIST_DIR} /
                            supervision.cpp PUBLIC_LIBS pendant_supervision_screen pendant_mainwindow)
