#include "store/decimal_to_single.h"
