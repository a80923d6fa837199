// How a run begins: with a file named, or with the dialogue asking for one.
#ifndef GAUSS_START_H_
#define GAUSS_START_H_

#include <optional>
#include <string>

namespace gauss {

// How a run begins.
struct Start {
  // The system file's name, as if typed at the first prompt: the input is
  // not read. Where it cannot be read (where the prompt would come again),
  // the run ends with kCannotOpen and one line on err that says why
  // ("gauss: cannot open 'NAME': No such file or directory"), nothing on
  // out before it opens. "-" is the input itself, whose bytes to its end
  // are the file (kept whole, as the file is read twice). Unset: the names
  // are typed on the input.
  std::optional<std::string> file;
  // The screen clearing and the prompt; without them the output begins
  // with the first listing (or the memory message). The listings never
  // change.
  bool dialogue = true;
};

}  // namespace gauss

#endif  // GAUSS_START_H_
