// The desktop program's main, exported by its shared object to the entry (main.cpp).
#include "native/gtk/VornDesktop.h"

extern "C" int vorn_program_main(int argc, char** argv) { return vorn::VornDesktop::main(argc, argv); }
