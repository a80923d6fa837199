#include "store/number_scan.h"
