#pragma once

#include <QStringList>

namespace torvi {
// The process entry for both modes.
int torvi_main(int argc, char** argv);

// Qt's own texts (file and print dialogs, standard buttons) in Japanese: loads Qt's translations
// from Qt's translations folder, then from "translations" beside the program. False when none
// was found (the dialogs then speak English).
bool install_qt_japanese();

// With the environment variable TORVI_EXIT_AFTER_PAINT set (not empty), the process ends (status
// 0) once its first window has been painted: the start-up benchmark's switch.
void quit_after_first_paint_if_asked();

// The command-line arguments after the program name, spelled as the user gave them.
QStringList command_args(int argc, char** argv);
}
