# The settlement tool window on the tool frame; the launcher registers tool key settle.
add_library(settle_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settle_app.h ${CMAKE_CURRENT_LIST_DIR}/settle_app.cpp
)
target_link_libraries(settle_app PUBLIC settle_widgets settle_calc tool_frame torvi_common)
