# The liquefaction tool window on the tool frame.
add_library(liq_app STATIC ${CMAKE_CURRENT_LIST_DIR}/liq_app.h ${CMAKE_CURRENT_LIST_DIR}/liq_app.cpp)
target_link_libraries(liq_app PUBLIC liq_widgets liq_report tool_frame)
target_compile_definitions(liq_app PUBLIC TORVI_HAS_TOOL_liq)
