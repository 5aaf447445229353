#pragma once
// Drag and drop inside the process. A data object stands for what the
// window system hands over on a drop: here the persistent object that the
// drag source put into it. ZRObjectClipboard reads the object back; a data
// object that holds none (or whose reading fails) raises ZRException.
//
// ZRLVDragContainer is what the LV views put into a drag: the dragged object
// and the kind of drag (1: copy or move, 2: copy only).

#include <functional>

#include "platform/ZRPersistent.h"

class ZRDataObject {
 public:
  ZRDataObject() = default;
  explicit ZRDataObject(ZRPersistent* object) : m_object(object) {}
  virtual ~ZRDataObject() = default;
  void SetObject(ZRPersistent* object) { m_object = object; }
  ZRPersistent* GetObject() const { return m_object; }
  // Makes every reading of the data fail (a broken drag source).
  void SetUnreadable(bool on) { m_unreadable = on; }
  bool IsUnreadable() const { return m_unreadable; }

 private:
  ZRPersistent* m_object = nullptr;
  bool m_unreadable = false;
};

class ZRObjectClipboard {
 public:
  explicit ZRObjectClipboard(ZRDataObject* data) : m_data(data) {}
  // The persistent object the data carries; ZRException when it carries none
  // or cannot be read.
  ZRPersistent* Get() const;

 private:
  ZRDataObject* m_data;
};

// The drag container of the LV views: not stored, only carried.
class ZRLVDragContainer : public ZRPersistent {
 public:
  ZRLVDragContainer(int kind = 1, ZRPersistent* dragged = nullptr) : m_kind(kind), m_dragged(dragged) {}
  // 1: copy or move, 2: copy only.
  virtual int GetKind() const { return m_kind; }
  virtual ZRPersistent* GetDraggedObject() const { return m_dragged; }
  void SetKind(int kind) { m_kind = kind; }
  void SetDraggedObject(ZRPersistent* object) { m_dragged = object; }

 private:
  int m_kind;
  ZRPersistent* m_dragged;
};
