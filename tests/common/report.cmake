# Report output: print settings, HTML to PDF, printing, preview.
torvi_gtest(report_print_settings_test SOURCES print_settings_test.cpp LIBS torvi_common)
torvi_gtest(report_html_pdf_test SOURCES html_pdf_test.cpp LIBS torvi_common Qt6::Network)
torvi_gtest(report_output_test SOURCES report_output_test.cpp LIBS torvi_common)
torvi_qtest(report_pdf_viewer_test SOURCES pdf_viewer_test.cpp LIBS torvi_common)
torvi_gtest(report_review_test SOURCES report_review_test.cpp LIBS torvi_common)
