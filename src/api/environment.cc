/*
 * Hands the public call straight on to the driver's own reader.
 */
#include "gauss/environment.h"

#include "driver/environment.h"

namespace gauss {

Options options_from_environment(std::vector<std::string>* warnings) {
  return driver::options_from_environment(warnings);
}

}  // namespace gauss
