// The program: the library's run over the process's standard streams, with
// the options its environment sets.
#include <new>
#include <string>
#include <vector>

#include "gauss/environment.h"
#include "gauss/run.h"

int main() {
  gauss::prepare_process();
  try {
    std::vector<std::string> warnings;
    const gauss::Options options = gauss::options_from_environment(&warnings);
    return gauss::run_standard(options, warnings);
  } catch (const std::bad_alloc&) {
    // Not even the options fitted: nothing has been written yet.
    return gauss::kNoMemory;
  }
}
