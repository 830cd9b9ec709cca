// The desktop program's entry: blanks the launch text in the arguments, then
// loads the program (DesktopMain.cpp, in libvorn.so); see ProgramEntry.
#include "platform/run/ProgramEntry.h"

int main(int argc, char** argv) {
    // No option is set apart: every argument is read for a launch text, option values too.
    const vorn::ProgramEntry::Program program{VORN_PROGRAM_NAME, VORN_PROGRAM_LIBRARY, {nullptr, nullptr}};
    return vorn::ProgramEntry::run(argc, argv, program);
}
