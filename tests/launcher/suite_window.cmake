# The launcher window, its news panel, usage events and the icons drawn from its emblems.
add_library(torvi_icon_set STATIC icon_set.cpp icon_set.h)
target_link_libraries(torvi_icon_set PUBLIC torvi_launcher)

# Regenerates the committed icons: build/tests/torvi_make_icons <source folder>
add_executable(torvi_make_icons make_icons.cpp)
target_link_libraries(torvi_make_icons PRIVATE torvi_icon_set)
set_target_properties(torvi_make_icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

torvi_qtest(suite_window_test SOURCES suite_window_test.cpp LIBS torvi_launcher)
add_dependencies(suite_window_test torvi torvi_record_args)
torvi_gtest(launcher_parts_test SOURCES usage_test.cpp news_test.cpp icons_test.cpp LIBS torvi_icon_set)
