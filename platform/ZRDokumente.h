#pragma once
// Documents attached to business objects: the framework's document store, in
// process. A business object's documents are kept under its object id, in
// the order they were added; a document may name an object inside its
// business object it belongs to (GetAddRef), such as an award unit of an LV.

#include <map>
#include <memory>
#include <vector>

#include "support/ZRPObjId.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRBO;

class ZRDokumentStatus {
 public:
  ZRDokumentStatus(const ZRString& name, const ZRPObjId& addRef) : m_name(name), m_addRef(addRef) {}
  const ZRString& GetName() const { return m_name; }
  // The id of the object the document is attached to (the empty id: none).
  const ZRPObjId& GetAddRef() const { return m_addRef; }
  void SetAddRef(const ZRPObjId& id) { m_addRef = id; }

 private:
  ZRString m_name;
  ZRPObjId m_addRef;
};

class ZRDokumentManager {
 public:
  // A new document of the business object (kept by the manager); null for an
  // object without id, whose documents could not be found again.
  ZRDokumentStatus* AddDokument(const ZRBO* bo, const ZRString& name, const ZRPObjId& addRef = ZRPObjId());
  // Appends the object's documents in their order; answers their number.
  int GetDokumente(const ZRBO* bo, ZRPtrArray<ZRDokumentStatus*>& out) const;
  void RemoveDokumente(const ZRBO* bo);
  void Clear() { m_byObject.clear(); }

 private:
  std::map<ZRPObjId, std::vector<std::unique_ptr<ZRDokumentStatus>>> m_byObject;
};

extern ZRDokumentManager theDokumentManager;
