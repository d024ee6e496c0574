# The teaching page, the viewer page and the teach panel with its tool setting: controllers
# of the main window, built into it.
if(TARGET pendant_mainwindow)
    target_sources(pendant_mainwindow PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page_file.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page_table.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page_choice.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page_target.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page_texts.cpp
        ${CMAKE_CURRENT_LIST_DIR}/speed_steps.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page_store.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teach_changes_dialog.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teach_restore.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teaching_page_wiring.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teach_panel.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teach_panel_tool.cpp
        ${CMAKE_CURRENT_LIST_DIR}/teach_panel_link.cpp
        ${CMAKE_CURRENT_LIST_DIR}/position_cell_item.cpp
        ${CMAKE_CURRENT_LIST_DIR}/text_widths.cpp
        ${CMAKE_CURRENT_LIST_DIR}/viewer_page.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Position.cpp
        ${CMAKE_CURRENT_LIST_DIR}/view3d_panels.cpp
        ${CMAKE_CURRENT_LIST_DIR}/plot_panels.cpp)
    target_link_libraries(pendant_mainwindow PUBLIC pendant_io_page pendant_motion_dialogs pendant_view3d pendant_plots)
endif()
