/*
 * Hands the process's arguments to torvi_main and returns its status.
 */
#include "launcher/main_entry.h"

int main(int argc, char** argv) { return torvi::torvi_main(argc, argv); }
