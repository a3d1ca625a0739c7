# The slab tool window on the tool frame; the launcher registers tool key slab.
add_library(slab_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/slab_app.h ${CMAKE_CURRENT_LIST_DIR}/slab_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slab_results.h ${CMAKE_CURRENT_LIST_DIR}/slab_results.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slab_panel.cpp ${CMAKE_CURRENT_LIST_DIR}/slab_panels.cpp
)
target_link_libraries(slab_app PUBLIC slab_file slab_report tool_frame torvi_common Qt6::Widgets)
target_compile_definitions(slab_app PUBLIC TORVI_HAS_TOOL_slab)
