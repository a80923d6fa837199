#include "solver/diagonal.h"
