#include "core/kvTypes.h"
