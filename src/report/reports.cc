#include "report/reports.h"
