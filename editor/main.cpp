// KELWEDIT: the sysop's editor of the visitor database.
#include "editor/editor.h"
#include "platform/information.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  // --help and --version are answered before the terminal or any file is
  // touched, so they work from a script, a package test or a pipe.
  if (std::optional<int> answered = kw::AnswerInformationWord(
          argc, argv, {"kelwedit", &kw::EditorUsage, &kw::EditorVersionLine}))
    return *answered;
  return kw::RunSystemProgram(argc, argv, kw::RunEditor);
}
