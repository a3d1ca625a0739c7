#pragma once

namespace torvi {
// The process entry for both modes.
int torvi_main(int argc, char** argv);
}
