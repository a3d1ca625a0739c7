# Every tool window and the launcher on the available area of a laptop screen.
torvi_qtest(screen_fit_test SOURCES screen_fit_test.cpp LIBS torvi_launcher)
