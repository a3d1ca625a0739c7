# Fails when the executable EXE is linked against Qt Widgets (an engine test must not be).
execute_process(COMMAND ldd ${EXE} OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(rc EQUAL 0 AND libs MATCHES "libQt6Widgets")
  message(FATAL_ERROR "${EXE} links Qt Widgets: an engine and its tests link Qt Core at most")
endif()
