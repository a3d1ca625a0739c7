# Judgement limit, fb correction mode and case ordering: rules and windows.
torvi_engine_gtest(conditions_test SOURCES conditions_test.cpp LIBS torvi_conditions)
torvi_qtest(conditions_window_test SOURCES conditions_window_test.cpp LIBS torvi_common)
torvi_gtest(open_rows_test SOURCES open_rows_test.cpp LIBS torvi_common)
