#include "driver/run.h"

#include "platform/console.h"
#include "platform/file_system.h"
#include "report/reports.h"
#include "solver/diagonal.h"
#include "solver/phases.h"
#include "store/store.h"
#include "store/system_file.h"

namespace driver {

std::string filename;

using store::InFile;

void cls() {
  for (int line = 0; line < 25; ++line) platform::console().write("\n");
}

namespace {

// Prompts until a typed name opens and its lines are counted. False where
// standard input ends first.
bool open_and_count() {
  platform::Console& console = platform::console();
  for (;;) {
    console.write("\nInput filename: ");
    if (!console.read_word(&filename)) return false;
    InFile = platform::open_text(filename);
    if (!InFile) continue;
    store::count_num_lines();
    if (!InFile->error()) return true;
    // A file that cannot be read counts as one that does not open.
    InFile.reset();
    store::N = 0;
  }
}

// Puts a finished report on the screen before a long phase begins, as the
// unbuffered DOS console did.
void show() { platform::console().flush(); }

int finish(int status) {
  show();
  return status;
}

}  // namespace

int run() {
  cls();
  if (!open_and_count()) return finish(kNoInput);
  store::allocmatrix();
  InFile->rewind();
  store::readmatrix();

  solver::diagonal();
  InFile.reset();
  report::printmatrix();
  show();

  if (!solver::eliminate()) {
    platform::console().write("\nSolution is not exist.\n");
    return finish(kNoSolution);
  }
  report::printmatrix();
  show();
  solver::back_substitute();

  // The check reads the file again, without counting it again; if it no
  // longer opens, every read fails and the store keeps the solver's values.
  InFile = platform::open_text(filename);
  store::readmatrix();
  InFile.reset();

  report::printmatrix();
  report::testsolve();
  report::printresult();
  store::freematrix();
  return finish(kCompleted);
}

}  // namespace driver
