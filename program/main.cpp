// KELWICK: the in-game module and its sysop commands.
#include "program/run.h"
#include "platform/system.h"

int main(int argc, char** argv) { return kw::RunSystemProgram(argc, argv, kw::RunProgram); }
