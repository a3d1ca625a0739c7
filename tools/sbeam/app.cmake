# The steel beam tool window, on the frame of the RC beam window.
add_library(sbeam_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sbeam_app.h ${CMAKE_CURRENT_LIST_DIR}/sbeam_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sbeam_inputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sbeam_loads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sbeam_joints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sbeam_results.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sbeam_files.cpp
)
target_link_libraries(sbeam_app PUBLIC sbeam_calc sbeam_joints beam_app torvi_common sbeam_view sbeam_widgets)
target_link_libraries(sbeam_app PUBLIC sbeam_file sbeam_report)
