# The RC beam tool window (and the frame of the steel beam window).
add_library(beam_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/beam_app.h ${CMAKE_CURRENT_LIST_DIR}/beam_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/beam_app_inputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/beam_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_rebar_dialog.h ${CMAKE_CURRENT_LIST_DIR}/auto_rebar_dialog.cpp
)
target_link_libraries(beam_app PUBLIC beam_calc beam_format beam_report beam_draw beam_widgets torvi_common)

# The .rcb data file without widgets (the window and the test calculator read files alike).
add_library(beam_file STATIC ${CMAKE_CURRENT_LIST_DIR}/beam_file.h ${CMAKE_CURRENT_LIST_DIR}/beam_file.cpp)
target_link_libraries(beam_file PUBLIC beam_calc torvi_materials torvi_conditions torvi_core Qt6::Core)
target_link_libraries(beam_app PUBLIC beam_file)
