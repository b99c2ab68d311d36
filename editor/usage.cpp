#include <string>

#include "editor/editor.h"
#include "editor/editor_run.h"

// The module's version, from the module's version constant (the build reads
// it there: the editor does not link the module).
#ifndef KELWICK_MODULE_VERSION
#error "the build sets KELWICK_MODULE_VERSION"
#endif

namespace kw {

std::string EditorUsage() {
  return std::string(
      "Usage: kelwedit [/DEBUG]\n"
      "       kelwedit --help | --version\n"
      "\n"
      "The full-screen editor of the visitor database of Kelwick's House " KELWICK_MODULE_VERSION
      ",\n"
      "an add-on module of the LORD door game. It shows one record at a time and\n"
      "writes every change at once under the database's lock, so it runs while\n"
      "players are in the module on other nodes. It needs a terminal.\n"
      "\n"
      "Switches:\n"
      "  /DEBUG          (any case) the player number field may be edited too\n"
      "\n"
      "Options (the first word alone):\n"
      "  -h, --help      show this text and exit\n"
      "  -V, --version   show the version and exit\n"
      "\n"
      "Keys on the record screen:\n"
      "  ] [             next, previous record\n"
      "  0-9, A-P        change the field shown beside the key\n"
      "  X               find a player by name (Esc stops a long search)\n"
      "  *               New Day For Player: the totals to 0, the daily flags cleared\n"
      "  Q               quit\n"
      "\n"
      "Exit codes:\n"
      "  0  ended with Q, or no visitor database to edit\n"
      "  1  stopped by SIGTERM or SIGHUP\n"
      "  2  no terminal, a file error (\"I/O error: ...\"), a KELWEDIT.CFG whose\n"
      "     setting holds a control byte, or a database larger than it can page\n"
      "\n"
      "Files:\n"
      "  KELWEDIT.CFG in the current directory: one line, the module directory\n"
      "    (asked for and written when missing)\n"
      "  KELWPLAY.DAT in the module directory: the visitor database (lock file\n"
      "    KELWPLAY.DAX beside it)\n"
      "\n"
      "See kelwedit(1) and kelwick(1).\n");
}

std::string EditorVersionLine() {
  return std::string("kelwedit (Kelwick's House) " KELWICK_MODULE_VERSION ", editor ") +
         editor::kEditorVersion + "\n";
}

}  // namespace kw
