#pragma once
// The kit still includes this header by its former path; the header lives in core/util/.
#include "core/util/kvTypes.h"
