#include "report/format_number.h"
