/*
 * Hands the command line to ProgramEntry::run, whose result becomes the exit status.
 */
#include "shell/ProgramEntry.h"

int main(int argc, char** argv) {
    return ProgramEntry::run(argc, argv);
}
