#include "store/system_file.h"
