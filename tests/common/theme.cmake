# Visual theme, screen services and the case comment tab.
torvi_gtest(theme_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/theme_rules_test.cpp LIBS torvi_common)
torvi_qtest(theme_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/theme_window_test.cpp LIBS torvi_common)
torvi_qtest(busy_work_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/busy_work_test.cpp LIBS torvi_common)
