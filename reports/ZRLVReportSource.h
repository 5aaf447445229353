#pragma once
// The plumbing every report data source over an LV shares: the LV it reads
// (its business object), its description (one the caller sets and keeps,
// else the source's own, made when first asked for or handed over by the
// caller, and deleted with the source) and the LV's header fields. A source keeps only its own rows and
// fields.

#include <memory>

#include "platform/ZRInterface.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRString.h"

class ZRLV;
class ZRModelObject;

class ZRLVReportSource : public ZRInterface {
 public:
  ~ZRLVReportSource() override;
  ZRLVReportSource(const ZRLVReportSource&) = delete;
  ZRLVReportSource& operator=(const ZRLVReportSource&) = delete;

  ZRModelObject* GetBO() override;
  ZRLV* GetLV() const { return m_lv; }
  ZRRefObjectDescription* GetRefObjectDescription() override;
  void SetRefObjectDescription(ZRRefObjectDescription* description) { m_description = description; }

 protected:
  explicit ZRLVReportSource(ZRLV* lv = nullptr) : m_lv(lv) {}

  // The source's own description, made when it is first asked for.
  virtual ZRRefObjectDescription* NewRefObjectDescription() const = 0;
  // A description the caller hands over: the source owns it from now on and
  // deletes the one it had (null: its own is made again when asked for).
  void AdoptRefObjectDescription(ZRRefObjectDescription* description);
  // The text of a header field of the LV (project, LV and basic-data values
  // every report prints alike) by the picture; false for an id that is none.
  bool GetHeaderField(unsigned fieldId, const ZRString& picture, ZRString& text) const;

  ZRLV* m_lv;

 private:
  ZRRefObjectDescription* m_description = nullptr;
  std::unique_ptr<ZRRefObjectDescription> m_ownDescription;
};
