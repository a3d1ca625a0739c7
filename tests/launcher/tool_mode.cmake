torvi_gtest(launcher_test SOURCES suite_test.cpp tool_mode_test.cpp LIBS torvi_launcher)
add_dependencies(launcher_test torvi torvi_record_args)
torvi_qtest(wheel_guard_test SOURCES wheel_guard_test.cpp LIBS torvi_launcher)
torvi_gtest(http_server_test SOURCES http_server_test.cpp LIBS torvi_core)
