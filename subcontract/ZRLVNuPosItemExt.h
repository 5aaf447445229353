#pragma once
// ZRLVNuPosItemExt: the extension record of a subcontractor position (a row
// of NUPOSEXT): the position-level subcontracting mark, the subcontracting
// flags (0x1 RE/LE position, 0x2 RE/LE position of a commissioned
// supplement), the returned bidder (a stored bidder, or the kind of a
// computed one), the returned information text and cost per unit, and the
// links to the source items it owns. The position owns the record (its
// column NUPOSREF names the row) and tells it who it belongs to.
//
// A change marks the record modified and with it its position, so that
// saving the LV writes the record and its links.

#include <memory>

#include "platform/ZRDataExchange.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRBO;
class ZRLV;
class ZRLVItem;
class ZRLVNUPosition;
class ZRLVNuPosItemZuordnung;
class ZRVergabeBieter;

class ZRLVNuPosItemExt : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVNuPosItemExt)
 public:
  // Kinds of the returned bidder (empty: none).
  enum RueckBieterArt { RB_IDEAL = 1, RB_MITTEL = 2, RB_MAX = 3, RB_EIGENKALK = 4, RB_GDV = 5, RB_BIETER = 6 };
  enum : int { FLAG_RELE = 0x1, FLAG_RELE_AGNT = 0x2 };

  ZRLVNuPosItemExt();
  // A new record with the other's mark and flags only.
  ZRLVNuPosItemExt(const ZRLVNuPosItemExt& other);
  // Everything: the persistent part, the links (the two records then hold
  // the same links), the position, mark, flags and the returned data.
  ZRLVNuPosItemExt& operator=(const ZRLVNuPosItemExt& other);
  ~ZRLVNuPosItemExt() override;
  ZRModelObject* Dup() const override { return new ZRLVNuPosItemExt(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  void ReInitialize() override;
  // Marks the owning position too (see above).
  void SetModified(int modified) override;
  // The business object of the owning position, null without.
  virtual ZRBO* GetBo();

  // No position, mark 0, flags 0.
  virtual void Initialize();
  // Takes mark and flags and marks the record modified.
  virtual void Copy(ZRLVNuPosItemExt& other);
  // Appends every link (item and lv are not used).
  virtual void GetZuordnungsArray(ZRPtrArray<ZRLVNuPosItemZuordnung*>& links, ZRLVItem* item, ZRLV* lv);
  virtual void AddZuordnung(ZRLVNuPosItemZuordnung* link);
  // Removes the link, or every link for null; marks the record and the position.
  virtual void RemoveZuordnung(ZRLVNuPosItemZuordnung* link);

  ZRLVNUPosition* GetPosItemPtr() const { return m_posItem; }
  void SetPosItemPtr(ZRLVNUPosition* position) { m_posItem = position; }
  int GetNumZuordnungen();
  // The kind text of the link at the index; empty out of range.
  ZRString GetSourceItemArtStrAt(int index);

  int GetNuKennzeichen() const { return m_nuKennzeichen; }
  // 0 for a mark the record does not take; 1 otherwise (also unchanged).
  // Leaving mark 1 blanks flag 8 of the position, reaching it sets "X".
  int SetNuKennzeichen(int code);
  // 0, 1, 2, 4, 5, 7 and 8.
  static bool IsValidNuKennzeichen(int code);
  int GetNuFlags() const { return m_nuFlags; }
  // Marks the record when the flags change; answers 1.
  int SetNuFlags(int flags);

  // A computed bidder: its kind, without stored bidder, always true. A real
  // bidder or null: false when it is the stored one, else stored (kind 6,
  // empty for null) and true.
  bool SetRueckBieter(ZRVergabeBieter* bidder);
  ZRVergabeBieter* GetRueckBieter();
  const ZRNumber& GetRueckBieterArt() const { return m_rueckBieterArt; }
  ZRString GetRueckBieterName();
  bool SetRueckInfo(const ZRString& text);
  const ZRString& GetRueckInfo() const { return m_nuRueckInfo; }
  bool SetRueckKostEinheit(const ZRCurrencyNumber& value);
  const ZRCurrencyNumber& GetRueckKostEinheit() const { return m_rueckKostEinheit; }

  // The extension that an item's column NUPOSREF names. When the stored id
  // names no row that can be read, the id stays as stored (a save writes it
  // back unchanged), the user is told once and `unresolved` is set: the item
  // then has no extension, and no edit may make a second one beside the row
  // the id names.
  static ZRLVNuPosItemExt* Resolve(ZRDbAggr<ZRLVNuPosItemExt>& ref, ZRPersistent& item, bool& unresolved);
  // Tells the user that an edit of the item's links or marks was refused
  // because its extension could not be read.
  static void TellRefused(ZRPersistent& item);

  // The links' set (the extension owns the links).
  ZRDbAggrSet<ZRLVNuPosItemZuordnung>& GetZuordnungAggr() { return m_nuLVPosItemZuordnungAggr; }

 private:
  ZRDbAggrSet<ZRLVNuPosItemZuordnung> m_nuLVPosItemZuordnungAggr;
  ZRLVNUPosition* m_posItem = nullptr;
  // The item whose reference first took this row (by id: the item may go first).
  ZRPObjId m_claimedBy{};
  int m_nuKennzeichen = 0;
  int m_nuFlags = 0;
  ZRNumber m_rueckBieterArt;
  ZRDbAssoc<ZRVergabeBieter> m_nuRueckBieter;
  ZRString m_nuRueckInfo;
  ZRCurrencyNumber m_rueckKostEinheit;
  // Damaged cells as stored: written back until a setter gives the member a value.
  std::unique_ptr<ZRDataExchange::KeptCell> m_nuKennzeichenKept, m_nuFlagsKept, m_rueckBieterArtKept;
};
