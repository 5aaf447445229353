#pragma once
// Creation functions for the application's import module. Each answers a new
// object that the caller owns (it lets go of it with Delete, or hands it to
// an owner), or null when no memory is left.

#include "support/ZRString.h"

struct ZRRuntimeClass;
class ZRModelObject;
class ZRLV;
class ZRLVItemTree;
class ZRLVGroup;
class ZRLVInternPosition;
class ZRLVPosition;
class ZRStructure;
class ZRUnit;

class ZRLVImportHelper {
 public:
  ZRLVImportHelper() = delete;

  // The object that the runtime class creates (null for an abstract class or none).
  static ZRModelObject* CreateObject(const ZRRuntimeClass* rc);
  // An empty item tree bound to the LV.
  static ZRLVItemTree* CreateLVItemTree(ZRLV* lv);
  static ZRLVGroup* CreateLVGroup();
  static ZRLVInternPosition* CreateLVInternPosition();
  static ZRLVPosition* CreateLVPosition();
  // A plain OZ structure (structure type 0) made from the mask.
  static ZRStructure* CreateZRStructure(const ZRString& mask);
  // A unit with its unit text and name, belonging to the database of the index.
  static ZRUnit* CreateZRUnit(const ZRString& unit, const ZRString& name, short dbIdx);
};
