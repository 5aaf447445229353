#pragma once
// ZRAuftragsLvUpdateHelper: the transfer of one award unit's results into its
// single source order LV. Prepare checks what is needed, maps each referenced
// order-LV position to the subcontractor positions that reference it, takes
// the locks and writes a summary; GetCheckHelper makes the check of the
// referenced positions; DoUpdate makes the subcontractor's cost type and one
// cost-estimate line per referenced position with award limit and award
// value, and may carry the performance (LE) quantities across. The object
// holds locks until it is destroyed, which writes the order LV back: it is
// move-only, so no two objects save or unlock the same LV.

#include <memory>
#include <vector>

#include "order/ZRAufLVUpdateCheckHelper.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRKostenstruktur;
class ZRLVAuftrag;
class ZRLVNUPosition;
class ZRLVPosItem;
class ZRVergabeBieter;
class ZRVergabeEinheit;

class ZRAuftragsLvUpdateHelper {
 public:
  // Notes of DoUpdate and of the LE transfer in m_flags.
  enum : unsigned short {
    FLAG_SKIPPED = 0x1,         // a referenced position got no line
    FLAG_OUTSIDE_FILTER = 0x2,  // no LE quantities: outside the order LV's filter
    FLAG_CONTINGENCY = 0x4,     // no LE quantities: contingency position with total
    FLAG_LE_DIFFERS = 0x8,      // new and subcontracting LE quantity differ
  };

  explicit ZRAuftragsLvUpdateHelper(ZRVergabeEinheit* unit);
  ZRAuftragsLvUpdateHelper(const ZRAuftragsLvUpdateHelper&) = delete;
  ZRAuftragsLvUpdateHelper& operator=(const ZRAuftragsLvUpdateHelper&) = delete;
  // The source keeps nothing to save or unlock.
  ZRAuftragsLvUpdateHelper(ZRAuftragsLvUpdateHelper&& other) noexcept;
  ZRAuftragsLvUpdateHelper& operator=(ZRAuftragsLvUpdateHelper&&) = delete;
  // Saves and unlocks what Prepare locked; a failing save goes to the error
  // trace, never out of the destructor.
  virtual ~ZRAuftragsLvUpdateHelper();

  ZRVergabeEinheit* GetVergabeEinheit() const { return m_vergabeEinheit; }
  // True when the transfer can run; else the reason stays in m_meldungsId.
  virtual bool Prepare();
  // A new check of the referenced positions, owned by this object.
  virtual ZRAufLVUpdateCheckHelper* GetCheckHelper();
  // le: carry the LE quantities across; leOnly: that alone (no cost type, no lines).
  virtual bool DoUpdate(int le, int leOnly);
  // The award volume of one referenced position (calculation currency).
  ZRCurrencyNumber GetVergabevolumenFor(ZRLVPosItem* item);

  ZRLVAuftrag* GetAuftragsLV() const { return m_auftragsLV; }
  ZRKostenart* GetKostenart() const { return m_kostenart; }
  const ZRNumber& GetGesamtGrenzwert() const { return m_gesamtGrenzwert; }
  const ZRNumber& GetVergabeVolumen() const { return m_vergabeVolumen; }
  const ZRString& GetKasKey() const { return m_kasKey; }
  // The referenced order-LV positions, in the order of the map.
  std::vector<ZRLVPosItem*> GetReferencedItems() const;

  ZRString m_meldungsText;
  int m_meldungsId = 0;
  unsigned short m_flags = 0;

 protected:
  bool FillReferenceMap();
  bool GetGesamtGrenzwertOfAufLV();
  ZRCurrencyNumber GetDavonNachtragsVolumen();
  void TransferLeMengenFor(ZRLVPosItem* item);
  // Asks for the lock of the object unless it may be changed; false when refused.
  static bool AskLock(class ZRPersistent* object, bool& locked);

 private:
  using PositionList = std::vector<ZRLVNUPosition*>;
  void ClearReferenceMap();
  // The array of the item in the reference map, null when none.
  PositionList* Referenced(ZRLVPosItem* item);

  ZRVergabeEinheit* m_vergabeEinheit = nullptr;
  ZRVergabeBieter* m_vergabeBieter = nullptr;
  ZRLVAuftrag* m_auftragsLV = nullptr;
  bool m_lvGesperrt = false;
  bool m_kstrGesperrt = false;
  ZRNumber m_gesamtGrenzwert;
  ZRNumber m_vergabeVolumen;
  ZRString m_kasKey;
  ZRKostenstruktur* m_kostenstruktur = nullptr;
  ZRKostenart* m_kostenart = nullptr;
  std::vector<ZRLVNUPosition*> m_positionen;
  ZRSmallHash<ZRLVPosItem*, PositionList*> m_referenzMap{8};
  ZRSmallHash<ZRLVPosItem*, ZRNumber> m_grenzwertProItem{8};
  std::unique_ptr<ZRAufLVUpdateCheckHelper> m_checkHelper;
};
