# The 3D view of the teaching page and the viewer: the orbit camera, the scene built from the
# teach data and the target list, the widget that draws it with QPainter (no GPU needed), and
# the controller's joint-to-Cartesian conversions.
pendant_add_library(pendant_view3d AUTOMOC
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/view_math.cpp
        ${CMAKE_CURRENT_LIST_DIR}/view_scene.cpp
        ${CMAKE_CURRENT_LIST_DIR}/robot_view.cpp
        ${CMAKE_CURRENT_LIST_DIR}/robot_view_paint.cpp
        ${CMAKE_CURRENT_LIST_DIR}/joint_converter.cpp
    PUBLIC_LIBS Qt5::Widgets pendant_teach rblib3 pendant_err pendant_common pendant_applog)
