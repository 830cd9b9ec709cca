#include "native/gtk/VornDesktop.h"

int main(int argc, char** argv) { return vorn::VornDesktop::main(argc, argv); }
