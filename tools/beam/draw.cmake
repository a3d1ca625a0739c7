# Load-shape and moment drawings (beam_draw: QPainter and SVG, no widgets) and the beam tools'
# widgets built on them (beam_widgets: the load-shape editor, the slot and moment canvases). The steel tool links both.
add_library(beam_draw STATIC
  ${CMAKE_CURRENT_LIST_DIR}/beam_draw.h ${CMAKE_CURRENT_LIST_DIR}/beam_draw.cpp
)
target_link_libraries(beam_draw PUBLIC beam_calc torvi_core Qt6::Gui)

add_library(beam_widgets STATIC
  ${CMAKE_CURRENT_LIST_DIR}/load_dialog.h ${CMAKE_CURRENT_LIST_DIR}/load_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/beam_canvas.h ${CMAKE_CURRENT_LIST_DIR}/beam_canvas.cpp
)
target_link_libraries(beam_widgets PUBLIC beam_draw torvi_common Qt6::Widgets)
