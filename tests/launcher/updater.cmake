# Self-update and relocation.
# updater_test runs whole update checks against the local http server: its own copy of the
# updater is built with the loopback-http switch, which the program's build never has.
torvi_gtest(updater_test SOURCES updater_test.cpp ${CMAKE_SOURCE_DIR}/launcher/updater.cpp LIBS torvi_launcher)
target_compile_definitions(updater_test PRIVATE TORVI_UPDATER_LOOPBACK_HTTP)
# The program's own updater (download addresses) and relocation.
torvi_gtest(relocate_test SOURCES relocate_test.cpp update_policy_test.cpp LIBS torvi_launcher)
