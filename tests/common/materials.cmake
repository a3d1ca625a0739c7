# Concrete standard tables, bar properties and the bar material table, with their dialogs.
torvi_engine_gtest(materials_test
  SOURCES materials/conc_std_test.cpp materials/rebar_test.cpp
  LIBS torvi_materials)
torvi_qtest(materials_dialog_test
  SOURCES materials/materials_dialog_test.cpp
  LIBS torvi_common)
