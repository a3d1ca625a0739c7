torvi_gtest(form_model_test SOURCES form_model_test.cpp LIBS torvi_common)
torvi_qtest(form_app_test SOURCES form_app_test.cpp demo_form_tool.h LIBS torvi_common)
torvi_qtest(form_review_test SOURCES form_review_test.cpp demo_form_tool.h LIBS torvi_common)
torvi_qtest(form_shell_test SOURCES form_shell_test.cpp demo_form_tool.h LIBS torvi_common)
