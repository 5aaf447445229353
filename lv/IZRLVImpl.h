#pragma once
// IZRLVImpl: the COM-style wrapper of an LV for the application's scripting
// and automation side. The LV makes it once (ZRLV::CreateImplWrapInstance) and
// hands out references; the wrapper keeps a plain reference count. When the LV
// goes away first, the wrapper forgets it and lives on until its last release.
// The interface operations are filled in with the wrappers of the LV.

class ZRLV;

class IZRLVImpl {
 public:
  explicit IZRLVImpl(ZRLV* lv) : m_lv(lv) {}
  IZRLVImpl(const IZRLVImpl&) = delete;
  IZRLVImpl& operator=(const IZRLVImpl&) = delete;
  virtual ~IZRLVImpl() = default;

  // The wrapped LV; null after the LV was destroyed.
  ZRLV* GetLV() const { return m_lv; }
  void DetachLV() { m_lv = nullptr; }

  int AddRef() { return ++m_refCount; }
  // Answers the count left; the wrapper deletes itself when nothing holds it
  // (neither a reference nor its LV).
  int Release();
  int GetRefCount() const { return m_refCount; }

 private:
  ZRLV* m_lv;
  int m_refCount = 0;
};
