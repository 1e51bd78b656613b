#pragma once
// The kit still includes this header by its former path; the header lives in core/ui/.
#include "core/ui/kvControlAccess.h"
