#pragma once
// Element classes of LV aggregates kept by their subsystems: the final-sheet
// surcharge rows and the award-calculation factors per cost type (cost
// estimates) and the formula parameters of the positions.

#include "costestimate/ZRLVUmlage.h"
#include "platform/ZRBO.h"
#include "positions/ZRLVParameter.h"

