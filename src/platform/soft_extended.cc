#include "platform/soft_extended.h"
