#pragma once
// ZRLVNuPosItemZuordnung: the link of a subcontractor position to one source
// item it takes over (a row of LVNUITEMREF): the subcontractor LV, the
// position's extension record (and through it the position), the source LV,
// the source item (a service item or a cost-estimate line), a source cost
// type, an optional previous-value item and the share in percent.
//
// Every reference loads on first use; one whose stored key names a row that
// no longer loads answers null and forgets its key. A change marks the link
// modified and with it its extension, so that saving the position writes it.
//
// Links made in memory for a position without extension (the item model's
// own bookkeeping) name their position directly; a link under an extension
// answers the extension's position.

#include <memory>

#include "platform/ZRDataExchange.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRBO;
class ZRKostenart;
class ZRLV;
class ZRLVItem;
class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;
class ZRLVNuPosItemExt;

class ZRLVNuPosItemZuordnung : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVNuPosItemZuordnung)
 public:
  // The state bit of links the item model passes over.
  enum : unsigned { STATE_SKIPPED = 0x10 };

  ZRLVNuPosItemZuordnung();
  // A link kept in memory that names its position and subcontractor LV.
  ZRLVNuPosItemZuordnung(ZRLVLeistungsItem* nuPosItem, ZRLV* nuLv);
  // A new, empty link: no reference, share 100.
  ZRLVNuPosItemZuordnung(const ZRLVNuPosItemZuordnung& other);
  // The persistent part, the seven references and the share.
  ZRLVNuPosItemZuordnung& operator=(const ZRLVNuPosItemZuordnung& other);
  ~ZRLVNuPosItemZuordnung() override;
  ZRModelObject* Dup() const override { return new ZRLVNuPosItemZuordnung(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  // A link read from its row is known at once to its source item when that
  // item is in memory already (its LV was opened first).
  void AfterLoad() override;
  void ReInitialize() override;
  // Marks the extension too (see above).
  void SetModified(int modified) override;
  // The subcontractor LV when set, else null.
  virtual ZRBO* GetBo();

  virtual void Initialize();
  virtual void SetNuLv(ZRLV* lv);
  virtual ZRLV* GetNuLv();
  virtual void SetNuPosItemExt(ZRLVNuPosItemExt* ext);
  virtual ZRLVNuPosItemExt* GetNuPosItemExt();
  // The extension's position; for a link without extension the position it
  // was made for (null when none).
  virtual ZRLVLeistungsItem* GetNuPosItem();
  virtual void SetSourceLv(ZRLV* lv);
  virtual ZRLV* GetSourceLv();
  // A cost-estimate line goes to LVQANSREF and empties LVQPOSREF, a service
  // item the reverse; anything else changes nothing.
  virtual void SetSourceItem(ZRLVItem* item);
  // LVQPOSREF when it yields an object, else LVQANSREF, else null.
  virtual ZRLVItem* GetSourceItem();
  virtual void SetSourceKostenart(ZRKostenart* kostenart);
  virtual ZRKostenart* GetSourceKostenart();
  virtual void SetSourceVorwert(ZRLVItem* item);
  virtual ZRLVItem* GetSourceVorwert();

  // The share in percent: a stored 0 reads 100, an empty share empty.
  ZRNumber GetAnteil() const;
  void SetAnteil(const ZRNumber& share);
  // The kind of the source as a text (previous value, position, internal
  // position, cost-estimate line, cost type), empty for anything else.
  ZRString GetSourceItemArtStr();
  // Moves the link to `item` of `lv` (an order LV made from the offer the
  // link named): the former source item lets go of the link, the new one
  // takes it; position and extension are marked modified and the
  // subcontractor LV hears 5191. False, with nothing changed, without
  // subcontractor LV or subcontractor position, or when the subcontractor LV
  // may not be modified and cannot be locked.
  virtual bool SwapSourceReference(ZRLV* lv, ZRLVLeistungsItem* item);

  // The position a link without extension names (see above).
  void SetNuPosItem(ZRLVLeistungsItem* item) { m_nuPosItem = item; }
  // The source item as a service item (null for a cost-estimate line).
  ZRLVLeistungsItem* GetQuellLVItem();
  void SetQuellLVItem(ZRLVLeistungsItem* item);
  // A link that no longer leads anywhere: a stored reference whose row no
  // longer loads, or no source item, cost type or previous-value item at all.
  bool IsDangling();
  bool IsSkipped() const { return (GetState() & STATE_SKIPPED) != 0; }
  void SetSkipped(bool skipped) { SetStateBits(STATE_SKIPPED, skipped); }
  // A link that counts: neither passed over nor taken off its extension
  // (one taken off stays in memory, deleted, until the save removes its row).
  bool IsLive() const { return !IsSkipped() && !IsDeleted(); }
  // Whether the link belongs to a subcontractor position, and that
  // position's OZ into `oz` when given. While the subcontractor LV's items
  // are in memory the position there answers; while they are not (the LV
  // closed), the stored position row that names the link's extension does,
  // so that the source items answer the same either way.
  bool FindNuPosition(ZRString* oz = nullptr);
  // The link is taken off its extension: the source item in memory lets go
  // of it at once (nothing is loaded for this).
  void LeaveSource();

  // The item or line of another LV is going away: every link holding it lets
  // go of it and keeps its stored key. An item deleted (or never stored)
  // leaves a link whose source is gone (dangling), which never reads the row
  // again; one whose row stays (its LV closed or read again) is found again
  // by that key on the link's next use. Called by the item base's destructor.
  static void SourceGone(const ZRLVItem* item);
  // The stored links that name `sourceLv` as their source LV are read (those
  // in memory are taken as they are) and each is made known to its source
  // item in memory, once per item tree of the LV: the source items of an
  // LV opened before or after the subcontractor LVs answer the links that
  // point at them, also those of subcontractor LVs that are not open.
  static void GatherStored(ZRLV* sourceLv);
  // Whether the link (compared, never read) still exists and holds the
  // source object: a map that keeps links by source item asks it before it
  // hands a link out.
  static bool Holds(const ZRLVItem* source, const ZRLVNuPosItemZuordnung* link);

 private:
  // Marks the link and its extension modified.
  void Changed();
  // The source objects the link holds (service item, line, previous-value
  // item), each loaded by its key on first use. A service item loaded so
  // learns of the link (its set of links pointing to it is not stored).
  ZRLVLeistungsItem* HeldService();
  ZRLVKostenAnsatzItem* HeldLine();
  ZRLVItem* HeldVorwert();
  // Keeps the register of held source objects in step with the three
  // references (after any of them was set, loaded or read anew).
  void Rewatch();
  void Unwatch();
  // The source service item in memory (never loaded for this) learns of the
  // link, unless the link holds it already (then it was told).
  void TellHeldSource();
  // The service item that no longer is the link's source lets go of it; the
  // one it names now learns of it.
  void Retell(ZRLVLeistungsItem* former);

  enum Slot { kService = 0, kLine = 1, kVorwert = 2, kSlots = 3 };
  ZRLVItem* m_watched[kSlots] = {};
  // A source object that went away while held: the reference keeps its key
  // and answers null until it is set anew or its row is read again.
  bool m_lost[kSlots] = {};

  ZRDbAssoc<ZRLV, 1> m_nuLVPtr;
  ZRDbAssoc<ZRLVNuPosItemExt, 1> m_nuLVPosItemPtr;
  ZRDbAssoc<ZRLV, 1> m_quellLVPtr;
  ZRDbAssoc<ZRLVLeistungsItem, 1> m_quellLVItemDbAssoc;
  ZRDbAssoc<ZRLVKostenAnsatzItem, 1> m_quellLvKoAnsDbAssoc;
  // Master data of the project: held as the lines of the source LV hold it,
  // without a count of its own (a loaded cost type stays with the database;
  // letting go of the link must not free it under those lines).
  ZRDbAssoc<ZRKostenart, 1> m_quellKostenartPtr;
  ZRDbAssoc<ZRLVItem, 1> m_quellVorwertPtr;
  ZRNumber m_nuAnteil;
  // A damaged NUANTEIL cell as stored: written back until the share is set.
  std::unique_ptr<ZRDataExchange::KeptCell> m_nuAnteilKept;
  ZRLVLeistungsItem* m_nuPosItem = nullptr;
};
