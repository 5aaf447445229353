#pragma once
// Units live with the other master-data records.
#include "platform/ZRMasterData.h"
