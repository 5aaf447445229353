/*
 * Implements a bidder's own address on top of the company address. Most of the work is driven by
 * the base's address map, a table of field ids with getters and setters that ends at field id 0:
 * assignment, text writes and the report sequence all walk it, while the two editable timestamps
 * have their own accessors. The link to the owning LV is exchanged as a key column after the base
 * fields. Finding the bidder goes the other way, from the LV's award tree down to the address.
 */
#include "award/ZRBieterAdresse.h"

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRRefObjectDescription.h"
#include "subcontract/ZRLVNachUnternehmer.h"

ZR_IMPLEMENT_DYNCREATE(ZRBieterAdresse, ZRFirmenAdresse, 12403)

namespace {
constexpr unsigned kAddressErrorKind = 10816;
constexpr unsigned kMsgNoName = 3345;
constexpr unsigned kMsgNoPlace = 3349;
}  // namespace

ZRBieterAdresse::ZRBieterAdresse() {
  m_foreignKey.SetOwner(this);
  SetSystemData();
}

ZRBieterAdresse::ZRBieterAdresse(const ZRBieterAdresse& other) : ZRFirmenAdresse(other) {
  m_foreignKey.SetOwner(this);
}

ZRBieterAdresse::ZRBieterAdresse(const ZRFirmenAdresse& other) : ZRFirmenAdresse(other) {
  m_foreignKey.SetOwner(this);
}

// Copies through getter and setter pairs, so a map entry lacking either is left out. The
// timestamps follow the loop, so the values taken from the source are the last ones written.
ZRBieterAdresse& ZRBieterAdresse::operator=(const ZRBieterAdresse& other) {
  if (this == &other) return *this;
  for (const ZRAddressMapEntry* e = s_address_map; e->fieldId != 0; ++e)
    if (e->getter && e->setter) (this->*(e->setter))((other.*(e->getter))());
  SetErfasstAm(other.GetErfasstAm());
  SetLastChange(other.GetLastChange());
  SetBoniDatum(other.GetBoniDatum());
  return *this;
}

void ZRBieterAdresse::DoDataExchange(ZRDataExchange& dx) {
  ZRFirmenAdresse::DoDataExchange(dx);
  m_foreignKey.HandleKeytabThis(dx, "FIRMA", "BOREF", "ZRLV", "m_foreignKey", nullptr, this,
                                ZRBieterAdresse::ClassId());
}

// The error is filled only on failure. A missing name is reported before a missing place, so an
// address lacking both gets the name message.
int ZRBieterAdresse::IsValidItem(ZRErrorDescription& error) {
  if (!GetName().empty() && (!GetPlzStr().empty() || !GetPlzPf().empty() || !GetOrt().empty())) return 1;
  error.item = this;
  error.kind = kAddressErrorKind;
  error.messageId = GetName().empty() ? kMsgNoName : kMsgNoPlace;
  return 0;
}

int ZRBieterAdresse::GetFieldValue(unsigned fieldId, ZRString& out) {
  out = ZRString();
  if (fieldId == kFieldAddressKind) {
    out.LoadOrDefault(2417, "Bieteradresse");
    return 2;
  }
  return ZRFirmenAdresse::GetFieldValue(fieldId, out);
}

// Walks the map itself and does not fall back to the base class, so a field without a setter is
// refused with 2.
int ZRBieterAdresse::SetFieldValue(unsigned fieldId, const ZRString& value) {
  for (const ZRAddressMapEntry* e = s_address_map; e->fieldId != 0; ++e)
    if (e->fieldId == fieldId && e->setter) {
      (this->*(e->setter))(value);
      return 0;
    }
  return 2;
}

int ZRBieterAdresse::GetFieldValue(unsigned fieldId, ZRTimestamp& out) {
  if (fieldId == kFieldErfasstAm) {
    out = GetErfasstAm();
    return 2;
  }
  if (fieldId == kFieldLastChange) {
    out = GetLastChange();
    return 2;
  }
  return 1;
}

int ZRBieterAdresse::SetFieldValue(unsigned fieldId, const ZRTimestamp& value) {
  if (fieldId == kFieldErfasstAm) {
    SetErfasstAm(value);
    return 0;
  }
  if (fieldId == kFieldLastChange) {
    SetLastChange(value);
    return 0;
  }
  return 2;
}

ZRFirmenAdresse* ZRBieterAdresse::CreateFirmenAdresse() const { return new ZRFirmenAdresse(*this); }

// Searches the unit tree and, inside it, the bidder tree of each unit. The match is by object
// identity, so an equal copy of this address is not found.
ZRVergabeBieter* ZRBieterAdresse::GetVergabeBieter(ZRLVNachUnternehmer* lv) {
  ZRVergabeEinheitTree* tree = lv ? lv->GetVergabeTree() : nullptr;
  ZRPersistentNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return nullptr;
  ZRPersTreePreOrderIterator units(root);
  for (units.Next(); !units.IsDone(); units.Next()) {
    auto* unit = dynamic_cast<ZRVergabeEinheit*>(units.CurrentNode());
    ZRVergabeBieter* top = unit ? unit->GetVergabeBieter() : nullptr;
    if (!top) continue;
    ZRPersTreePreOrderIterator bidders(top);
    for (bidders.Next(); !bidders.IsDone(); bidders.Next()) {
      auto* bidder = dynamic_cast<ZRVergabeBieter*>(bidders.CurrentNode());
      ZRBieterAdresse* address = nullptr;
      if (bidder && bidder->GetBieterAdr(address) && address == this) return bidder;
    }
  }
  return nullptr;
}

// Fields are counted even when item is null, so the count can be asked for without adding
// elements. Three fields answer 2.
int ZRBieterAdresse::AddReportAdressSequenz(ZRRefObjectDescriptionItem* item, unsigned id) {
  int count = 0;
  for (const ZRAddressMapEntry* e = s_address_map; e->fieldId != 0; ++e, ++count)
    if (item) item->AddChild(new ZRRefObjectDescriptionItem(e->fieldId, id, ZRRefObjectDescriptionItem::eValue));
  return count - 1;
}
