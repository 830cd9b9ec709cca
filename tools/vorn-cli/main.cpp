// vorn-cli's entry: blanks the launch text and the personal code in the
// arguments, then loads the program (CliMain.cpp, in libvorn-cli.so); see ProgramEntry.
#include "CliArguments.h"

int main(int argc, char** argv) {
    const vorn::ProgramEntry::Program program{VORN_PROGRAM_NAME, VORN_PROGRAM_LIBRARY, vorn::CliArguments::RULES};
    return vorn::ProgramEntry::run(argc, argv, program);
}
