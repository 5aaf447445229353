#pragma once
// ZRTimestamp lives with ZRTime: a date and a time of day in one value.
#include "support/ZRTime.h"
