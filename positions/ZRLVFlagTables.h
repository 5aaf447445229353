#pragma once
// The flag tables of the item kinds: per kind the definitions (global id,
// default and allowed characters of each flag) and the internal code texts
// aligned with the allowed characters. The external names come from the
// locale (platform/ZRFlagNames.h). Global ids: positions 0-26, internal
// positions 28-38, groups 40-48, text positions 50-56.

#include "items/ZRLVLeistungsItem.h"

extern const ZRFlagDefinitionTable ZRLVPosFlagDefinitions;
extern const ZRFlagNameTable ZRLVPosFlagCodes;
extern const int ZRLVPosFlagCount;
extern const int ZRLVPosFirstFlagId;
extern const ZRFlagDefinitionTable ZRLVIntPosFlagDefinitions;
extern const ZRFlagNameTable ZRLVIntPosFlagCodes;
extern const int ZRLVIntPosFlagCount;
extern const int ZRLVIntPosFirstFlagId;
extern const ZRFlagDefinitionTable ZRLVGroupFlagDefinitions;
extern const ZRFlagNameTable ZRLVGroupFlagCodes;
extern const int ZRLVGroupFlagCount;
extern const int ZRLVGroupFirstFlagId;
extern const ZRFlagDefinitionTable ZRLVTxtPosFlagDefinitions;
extern const ZRFlagNameTable ZRLVTxtPosFlagCodes;
extern const int ZRLVTxtPosFlagCount;
extern const int ZRLVTxtPosFirstFlagId;
