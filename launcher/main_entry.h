#pragma once

#include <QStringList>

namespace torvi {
// The process entry for both modes.
int torvi_main(int argc, char** argv);

// The command-line arguments after the program name, spelled as the user gave them.
QStringList command_args(int argc, char** argv);
}
