#include "solver/phases.h"
