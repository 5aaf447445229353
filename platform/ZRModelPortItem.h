#pragma once
// The items of a flat model port and their attribute maps, and the documents
// port that lists a business object's documents as items. A port item
// answers its attributes by id: each class level of an item lists its
// attributes in a table, and the item's offset hash tells, per id, the entry
// and the class level that read or write it (ZRMapGetCustom, ZRMapSetCustom).
// The faces handed to a view are plain objects with a reference count; the
// port or item that made one keeps it and releases it in its destructor.

#include <map>
#include <memory>

#include "platform/ZRComImpl.h"
#include "support/ZRString.h"

class ZRBOModelPortItem;

// One attribute of a port-item class.
struct ZRAttributeEntry {
  long id;
  const char* persistName1;
  const char* persistName2;
  int flag;
  int type;  // 15: text
};

// Per attribute id where an item finds it.
class ZRAttributeHash {
 public:
  struct Entry {
    long id = 0;
    long memberOffset = 0;
    long stateOffset = 0;
    int setter = -1;
    int getter = -1;
    int type = 0;
    bool persistent = false;
    int flag = 0;
    int entry = 0;
    int level = 0;
  };
  void AddOffsetHashEntry(const Entry& e) { m_entries[e.id] = e; }
  const Entry* Find(long id) const {
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
  }
  int GetCount() const { return static_cast<int>(m_entries.size()); }

 private:
  std::map<long, Entry> m_entries;
};

// The face of a port item.
class IZRBOModelPortItemImpl : public IZRModelObjectImpl {
 public:
  explicit IZRBOModelPortItemImpl(ZRBOModelPortItem* item) : m_item(item) {}
  ZRBOModelPortItem* GetItem() const { return m_item; }
  int AddRef() override { return ++m_refs; }
  int Release() override { return m_refs > 0 ? --m_refs : 0; }
  int GetRefCount() const { return m_refs; }

 private:
  ZRBOModelPortItem* m_item;
  int m_refs = 0;
};

// The face of a flat port.
class IZRBOModelPortFlatImpl : public IZRBOModelPortImpl {
 public:
  explicit IZRBOModelPortFlatImpl(ZRBOModelPort* port) : IZRBOModelPortImpl(port) {}
  int AddRef() override { return ++m_refs; }
  int Release() override { return m_refs > 0 ? --m_refs : 0; }
  int GetRefCount() const { return m_refs; }

 private:
  int m_refs = 0;
};

// The attribute-map part of a port item: its attributes by id through the
// offset hash its class levels fill.
class ZRAttributeMap {
 public:
  ZRAttributeMap() = default;
  ZRAttributeMap(const ZRAttributeMap&) = delete;
  ZRAttributeMap& operator=(const ZRAttributeMap&) = delete;
  virtual ~ZRAttributeMap() = default;

  // Builds the offset hash of the item's class levels (once).
  void InitAttributeMapping();
  void InitAttributes() {}
  ZRAttributeHash* GetAttributeHash() const { return m_hash; }

  // An attribute by id: false when the item has no such attribute or refuses.
  bool GetAttribute(long id, ZRString& out);
  bool SetAttribute(long id, const ZRString& value);

  // Level 0 is the item's most derived class; each base answers its own level.
  virtual bool ZRMapSetCustom(const ZRString& /*value*/, void* /*state*/, int /*entry*/, int /*level*/,
                              unsigned /*bits*/) {
    return false;
  }
  virtual bool ZRMapGetCustom(ZRString& /*out*/, void* /*state*/, int /*entry*/, int /*level*/, unsigned /*bits*/) {
    return false;
  }
  virtual bool ZRMapGetPersistInfo(int /*entry*/, int /*level*/, unsigned /*bits*/, ZRString& /*name1*/,
                                   ZRString& /*name2*/) {
    return false;
  }
  // Registers the attributes of every class level into the hash (the base has none).
  virtual ZRAttributeHash* CreateLocalZROffsetHash(void* /*start*/, ZRAttributeHash* hash, int /*level*/,
                                                   unsigned /*bits*/, int /*flag*/) {
    return hash;
  }
  virtual ZRAttributeHash* GetLocalZROffsetHash() { return nullptr; }
  // The start of the item the member offsets count from.
  virtual void* GetThisPtr() { return this; }

 protected:
  ZRAttributeHash* m_hash = nullptr;
};

class ZRBOModelPortItem : public ZRAttributeMap {
 public:
  // With `initialize` the attribute map is built at once.
  ZRBOModelPortItem(ZRBOModelPortFlat* port, void* data, bool initialize);
  ~ZRBOModelPortItem() override;

  ZRBOModelPortFlat* GetPort() const { return m_port; }
  void* GetData() const { return m_data; }
  void SetData(void* data) { m_data = data; }

  void* GetThisPtr() override { return this; }
  // The item's face, made once; each call adds a reference.
  virtual IZRModelObjectImpl* CreateImplWrapInstance();

 protected:
  std::unique_ptr<IZRBOModelPortItemImpl> m_wrapper;

 private:
  ZRBOModelPortFlat* m_port;
  void* m_data;
};

// A flat port over items it owns (its item array).
class ZRBOModelPortFlatItems : public ZRBOModelPortFlat {
 public:
  using ZRBOModelPortFlat::ZRBOModelPortFlat;
  ~ZRBOModelPortFlatItems() override { ClearItems(); }
  int GetItemCount() const { return m_itemArray ? m_itemArray->GetSize() : 0; }
  ZRBOModelPortItem* GetItem(int i) const {
    return static_cast<ZRBOModelPortItem*>(m_itemArray->GetAt(i));
  }
  // Empties the item array (the framework's own filling of a flat port).
  virtual void InitializeModelData(ZRBO* bo);
  virtual void UnInitializeModelData(ZRBO* bo);
  virtual ZRBOModelPortItem* InstanciatePortItem(ZRBOModelPortItem* parent, void* data);
  // The port's face, made once; each call adds a reference.
  virtual IZRModelObjectImpl* CreateImplWrapInstance();

 protected:
  // Deletes the items and the array.
  void ClearItems();
  // Makes the array (room for `size` items) the port's, after clearing the old one.
  void SetItemArray(ZRPtrArray<void*>* array);
  std::unique_ptr<IZRBOModelPortFlatImpl> m_wrapper;
};

class ZRDokumentStatus;

// A document item: its data is the document; it has no attributes to write.
class ZRBODokumenteModelPortItem : public ZRBOModelPortItem {
 public:
  using ZRBOModelPortItem::ZRBOModelPortItem;
  ZRDokumentStatus* GetDokument() const { return static_cast<ZRDokumentStatus*>(GetData()); }
};

// The documents of a business object, one item each.
class ZRBODokumenteModelPort : public ZRBOModelPortFlatItems {
 public:
  using ZRBOModelPortFlatItems::ZRBOModelPortFlatItems;
  void InitializeModelData(ZRBO* bo) override;
  ZRBOModelPortItem* InstanciatePortItem(ZRBOModelPortItem* parent, void* data) override;
};
