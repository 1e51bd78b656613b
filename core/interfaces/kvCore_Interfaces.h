#pragma once
// Every service interface of the framework. Each area has a header of its own; include the
// narrow one where it suffices.
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/interfaces/kvInterfaceBase.h"
#include "core/interfaces/kvMainFormInterfaces.h"
#include "core/interfaces/kvReportInterfaces.h"
#include "core/interfaces/kvValueRecords.h"
