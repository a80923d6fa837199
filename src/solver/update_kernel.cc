#include "solver/update_kernel.h"
