#include "app/StartUp.h"
#include "shell/ProgramEntry.h"

// The driftmoor program: the platform's entry point, handed the game's start-up.
int main(int argc, char** argv) {
    return ProgramEntry::run(argc, argv, StartUp::gameStartUp());
}
