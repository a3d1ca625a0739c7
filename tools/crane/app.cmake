# The crane tool window on the tool frame; the launcher registers tool key crane.
add_library(crane_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/crane_app.h ${CMAKE_CURRENT_LIST_DIR}/crane_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crane_section_win.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crane_canvas.h ${CMAKE_CURRENT_LIST_DIR}/crane_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crane_views.cpp ${CMAKE_CURRENT_LIST_DIR}/crane_charts.cpp
)
target_link_libraries(crane_app PUBLIC crane_calc crane_report tool_frame torvi_common Qt6::Widgets)
target_compile_definitions(crane_app PUBLIC TORVI_HAS_TOOL_crane)
