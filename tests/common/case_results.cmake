# The results kept from one report to the next by case content.
torvi_engine_gtest(case_results_test SOURCES case_results_test.cpp LIBS torvi_core)
