torvi_gtest(common_link_test SOURCES mupdf_link_test.cpp LIBS torvi_common)
