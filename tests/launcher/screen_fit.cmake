# Every tool window and the launcher on the available area of a laptop screen.
torvi_qtest(screen_fit_test SOURCES screen_fit_test.cpp LIBS torvi_launcher PARTS 4)
# The pressed look of the shown span's button and the texts of the windows in the suite's words.
torvi_qtest(suite_words_test SOURCES suite_words_test.cpp LIBS torvi_launcher)
