#include "platform/common/Exception.h"
