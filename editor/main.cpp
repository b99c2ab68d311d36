// KELWEDIT: the sysop's editor of the visitor database.
#include "editor/editor.h"
#include "platform/system.h"

int main(int argc, char** argv) { return kw::RunSystemProgram(argc, argv, kw::RunEditor); }
