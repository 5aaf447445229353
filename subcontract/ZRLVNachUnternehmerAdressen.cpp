// The bidder addresses of the subcontractor LV and the conversion of LVs
// stored by an older version.

#include <algorithm>
#include <set>
#include <vector>

#include "award/ZRBieterAdresse.h"
#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRPersistentNode.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "support/ZRFastCast.h"
#include "support/ZRTreeIterator.h"

namespace {

// Keeps the private addresses of one LV in m_bieterAdressenAggr and finds who uses an address by
// walking the award units of m_vergabeTree and the real bidders of each. Addresses are compared by
// pointer, not by content. Removing an address from its bidders only marks a private one as
// deleted; it stays in the aggregate and the listing skips it. CheckVersion5 upgrades a stored LV
// once, guarded by a bit in m_nuFlags, and on every call gives bidders without an address a
// placeholder made by CreateNewAddress.
constexpr int kNuAdrOrderPhase = 1;
// Both constants are bits of the same flag word: an LV that is converted and in the order phase
// holds 1 | 2 = 3.
constexpr int kNuAdrConverted = 2;

// The award units of the tree in pre-order, the root included; with `only`
// just that node.
std::vector<ZRVergabeEinheit*> NuAdrUnits(ZRVergabeEinheitTree* tree, ZRVergabeEinheit* only) {
  // Stays empty for a null tree, a tree without a root, or an `only` that is not in this tree, so
  // callers can loop over the result unchecked.
  std::vector<ZRVergabeEinheit*> units;
  ZRPersistentNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return units;
  for (ZRPersTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    auto* unit = korvel::FastCast<ZRVergabeEinheit*>(it.CurrentNode());
    if (unit && (!only || unit == only)) units.push_back(unit);
  }
  return units;
}

std::vector<ZRVergabeBieter*> NuAdrRealBidders(ZRVergabeEinheit* unit) {
  ZRPtrArray<ZRVergabeBieter*> list;
  unit->GetBieter(list, NuBieterReal, 0, 0, nullptr);
  return std::vector<ZRVergabeBieter*>(list.begin(), list.end());
}

// The type of the out variable picks the GetBieterAdr overload, here the one for any company
// address. It starts as null, so a call that sets nothing yields null.
ZRFirmenAdresse* NuAdrEffective(ZRVergabeBieter* bidder) {
  ZRFirmenAdresse* address = nullptr;
  bidder->GetBieterAdr(address);
  return address;
}

ZRBieterAdresse* NuAdrPrivate(ZRVergabeBieter* bidder) {
  ZRBieterAdresse* address = nullptr;
  bidder->GetBieterAdr(address);
  return address;
}

}  // namespace

// ---- addresses ------------------------------------------------------------------------------------

ZRBieterAdresse* ZRLVNachUnternehmer::CreateNewAddress(ZRFirmenAdresse* address) {
  ZRBieterAdresse* made = nullptr;
  if (!address) {
    made = new ZRBieterAdresse;
    made->SetNew();
  } else {
    made = korvel::FastCast<ZRBieterAdresse*>(address);
    if (!made) return nullptr;
  }
  m_bieterAdressenAggr.Add(made);
  SetModified(1);
  return made;
}

// Returns 0 for null and for an address that is not private.
int ZRLVNachUnternehmer::CopyBieterAdresseToStamm(ZRFirmenAdresse* address) {
  auto* priv = address ? korvel::FastCast<ZRBieterAdresse*>(address) : nullptr;
  if (!priv) return 0;
  priv->SetDeleted(1);
  priv->SetModified(0);
  return 1;
}

// Takes the address out of the aggregate at once, whereas RemoveBieterAdresse only marks it as
// deleted.
int ZRLVNachUnternehmer::DeleteBieterAdresseFromAggreSet(ZRBieterAdresse* address) {
  m_bieterAdressenAggr.Remove(address);
  return 1;
}

int ZRLVNachUnternehmer::ChangeAddress(ZRFirmenAdresse* old, ZRFirmenAdresse* replacement) {
  if (!old || !replacement) return 0;
  std::vector<ZRPrjItem*> members;
  m_bieterAdressenAggr.GetAll(members);
  // The aggregate hands out base pointers, hence the cast before comparing. Without this test, a
  // replacement would be added for an address the LV never held.
  if (std::find(members.begin(), members.end(), static_cast<ZRPrjItem*>(old)) == members.end()) return 0;
  m_bieterAdressenAggr.Remove(old);
  m_bieterAdressenAggr.Add(replacement);
  SetModified(1);
  return 1;
}

// A null unit searches the whole tree. Holding the address is not enough: IsReferenced must also
// confirm the bidder in that unit.
int ZRLVNachUnternehmer::AdressReferenced(ZRFirmenAdresse* address, ZRVergabeEinheit* unit) {
  if (!address) return 0;
  for (ZRVergabeEinheit* node : NuAdrUnits(&m_vergabeTree, unit))
    for (ZRVergabeBieter* bidder : NuAdrRealBidders(node))
      if (NuAdrEffective(bidder) == address && IsReferenced(node, bidder)) return 1;
  return 0;
}

int ZRLVNachUnternehmer::AdressReferenced(ZRBieterAdresse* address, ZRVergabeEinheit* unit) {
  if (!address) return 0;
  for (ZRVergabeEinheit* node : NuAdrUnits(&m_vergabeTree, unit))
    for (ZRVergabeBieter* bidder : NuAdrRealBidders(node))
      if (NuAdrPrivate(bidder) == address && IsReferenced(node, bidder)) return 1;
  return 0;
}

int ZRLVNachUnternehmer::RemoveBieterAdresse(ZRFirmenAdresse* address, ZRVergabeEinheit* unit) {
  if (!address || !m_vergabeTree.GetRoot()) return 0;
  // Matches are collected before anything changes, because the loop below clears the very bidders
  // this search reads.
  std::vector<std::pair<ZRVergabeEinheit*, ZRVergabeBieter*>> affected;
  for (ZRVergabeEinheit* node : NuAdrUnits(&m_vergabeTree, unit))
    for (ZRVergabeBieter* bidder : NuAdrRealBidders(node))
      if (NuAdrEffective(bidder) == address) affected.emplace_back(node, bidder);
  // With a unit given, no match means failure. Without one the method goes on, so a private
  // address that no bidder uses can still be marked as deleted.
  if (unit && affected.empty()) return 0;
  for (auto& [node, bidder] : affected) {
    RemoveVergabeAnsatz(node, bidder);
    bidder->SetActive(0);
    bidder->Clear(1);
    SetModified(1);
  }
  // A private address goes only when no other bidder of the LV still uses
  // it: removing the bidders of one unit leaves it to the bidders of others.
  if (auto* priv = korvel::FastCast<ZRBieterAdresse*>(address)) {
    bool stillUsed = false;
    for (ZRVergabeEinheit* node : NuAdrUnits(&m_vergabeTree, nullptr)) {
      for (ZRVergabeBieter* bidder : NuAdrRealBidders(node)) {
        if (NuAdrEffective(bidder) != address) continue;
        // Bidders handled above are left out by identity, so the result does not depend on what
        // Clear did to their address. If units A and B share an address and only A is passed, B's
        // bidder keeps it alive.
        const bool removed = std::any_of(affected.begin(), affected.end(),
                                         [bidder](const auto& entry) { return entry.second == bidder; });
        if (!removed) stillUsed = true;
      }
    }
    if (!stillUsed) {
      priv->SetDeleted(1);
      SetModified(1);
    }
  }
  return 1;
}

// Appends to the caller's array and returns how many entries were added, not its size: 3 entries
// before and 5 after give 2. NuAdressenAlle puts the private addresses before the company records.
unsigned ZRLVNachUnternehmer::GetBieterAdressen(ZRPtrArray<ZRFirmenAdresse*>& addresses,
                                                NuGetBieterAdressen selection) {
  const int before = addresses.GetSize();
  if (selection == NuAdressenAlle || selection == NuAdressenPrivat || selection == NuAdressenPrivatBieter) {
    std::vector<ZRPrjItem*> members;
    m_bieterAdressenAggr.GetAll(members);
    for (ZRPrjItem* member : members) {
      auto* priv = korvel::FastCast<ZRBieterAdresse*>(member);
      if (!priv || priv->IsDeleted()) continue;
      if (selection == NuAdressenPrivatBieter) {
        ZRVergabeBieter* bidder = priv->GetVergabeBieter(this);
        // A bidder that no longer belongs to a unit does not count as a user of the address.
        if (!bidder || !bidder->GetVergabeEinheit()) continue;
      }
      addresses.Add(priv);
    }
  }
  if (selection == NuAdressenAktiveAE || selection == NuAdressenAlleAEs) {
    ZRPtrArray<ZRVergabeEinheit*> units;
    if (selection == NuAdressenAlleAEs)
      GetVergabeEinheiten(units, true);
    else
      GetActiveVergabeEinheiten(units);
    // Adds one entry per bidder without removing duplicates, so an address used in two units
    // appears twice and counts as 2.
    for (int i = 0; i < units.GetSize(); ++i)
      for (ZRVergabeBieter* bidder : NuAdrRealBidders(units[i]))
        if (ZRFirmenAdresse* address = NuAdrEffective(bidder)) addresses.Add(address);
    return static_cast<unsigned>(addresses.GetSize() - before);
  }
  if (selection == NuAdressenAlle || selection == NuAdressenStamm || selection == NuAdressenStammBieter) {
    std::vector<ZRStammdatum*> records;
    // Without a database the record list stays empty and nothing is added from the company table.
    if (ZRDatabase* db = GetDatabase())
      theStammdatenManager.GetStammdaten(ZRFirmenAdresse::GetThisClass(), db, records);
    std::vector<ZRFirmenAdresse*> used;
    if (selection == NuAdressenStammBieter)
      for (ZRVergabeEinheit* node : NuAdrUnits(&m_vergabeTree, nullptr))
        for (ZRVergabeBieter* bidder : NuAdrRealBidders(node))
          if (ZRFirmenAdresse* address = NuAdrEffective(bidder)) used.push_back(address);
    for (ZRStammdatum* record : records) {
      auto* address = korvel::FastCast<ZRFirmenAdresse*>(record);
      // The company table also holds the private addresses of every LV.
      if (!address || !address->IsStammdatum()) continue;
      if (selection == NuAdressenStammBieter && std::find(used.begin(), used.end(), address) == used.end()) continue;
      addresses.Add(address);
    }
  }
  return static_cast<unsigned>(addresses.GetSize() - before);
}

// ---- the conversion of older LVs ---------------------------------------------------------------------

bool ZRLVNachUnternehmer::CheckVersion5(bool, bool) {
  const int flags = GetNuFlags();
  if (!(flags & kNuAdrConverted)) {
    // The new flags are gathered in a local value: stored flags of 0 become 2, and 3 if an order
    // LV is found below.
    int work = flags | kNuAdrConverted;
    ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
    // Source LVs are only worked out when fewer than two references exist and the order phase is
    // not yet set.
    if (ZRBO::GetNumReferences() < 2 && !(flags & kNuAdrOrderPhase)) {
      std::vector<ZRLV*> orders, others;
      // Many positions can link to the same source LV; this keeps the first occurrence and its
      // order, so each source is referenced once.
      auto addOnce = [](std::vector<ZRLV*>& set, ZRLV* lv) {
        if (std::find(set.begin(), set.end(), lv) == set.end()) set.push_back(lv);
      };
      if (top) {
        // A first pass counts the nodes, because the progress range must be set before the real
        // walk.
        int count = 0;
        for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) ++count;
        theAppPtr->SetProgressRange(0, count);
        int done = 0;
        for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
          auto* pos = korvel::FastCast<ZRLVNUPosition*>(ZRLVItem::FromNode(it.Current()));
          if (!pos) continue;
          ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
          pos->GetAllNuRefs(links, nullptr, nullptr, 0);
          for (int i = 0; i < links.GetSize(); ++i) {
            ZRLV* source = links[i] ? links[i]->GetSourceLv() : nullptr;
            if (!source) continue;
            if (korvel::FastCast<ZRLVAuftrag*>(source))
              addOnce(orders, source);
            else
              addOnce(others, source);
          }
          theAppPtr->SetProgressPos(++done);
        }
      }
      if (!orders.empty()) {
        work |= kNuAdrOrderPhase;
        // Stored before SetMengenTyp, so that call already finds the order-phase bit set.
        m_nuFlags = ZRNumber(work);
        SetMengenTyp(1);
        // Order LVs displace all other sources: with two orders and one other LV linked, only the
        // two orders become references.
        others = orders;
      }
      for (ZRLV* source : others) AddReference(source);
    }

    ZRPtrArray<ZRVergabeEinheit*> units;
    GetVergabeEinheiten(units, true);
    for (int i = 0; i < units.GetSize(); ++i) {
      ZRVergabeEinheit* unit = units[i];
      ZRVergabeBieter* root = unit->GetVergabeBieter();
      // Units whose own award bidder already carries a full or partial award need no transfer.
      if (!root || root->IsVergabeDone() || root->IsTeilVergabe()) continue;
      for (ZRVergabeBieter* bidder : NuAdrRealBidders(unit)) {
        if (bidder->IsVergabeDone() || bidder->IsTeilVergabe()) {
          // Only the first awarded bidder found hands its prices to the award; the break keeps a
          // second one from being transferred as well.
          TransferBieterPreiseToVergabe(unit, bidder, false, 0);
          break;
        }
      }
    }

    if (top) {
      for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
        ZRLVItem* item = ZRLVItem::FromNode(it.Current());
        if (!item || !item->IsLVNuItemTextPosition()) continue;
        ZRLVNUItem* text = item;
        for (int i = 0; i < units.GetSize(); ++i) {
          ZRVergabeEinheit* unit = units[i];
          // Skips units the text position already knows, so no unit gets a second approach.
          if (text->HasNUVergabeEinheit(unit)) continue;
          // Read again for each unit, so the root made for the first missing unit is reused for
          // the next. With three units, one of them present, two approaches end up under one root.
          auto* approachRoot = korvel::FastCast<ZRVergabeAnsatzRoot*>(text->GetVergabeAnsatz());
          if (!approachRoot) {
            approachRoot = new ZRVergabeAnsatzRoot;
            text->SetVergabeAnsatz(approachRoot);
          }
          auto* approach = new ZRVergabeAnsatz;
          approach->SetVergabeEinheit(unit);
          approachRoot->AddChildNode(approach);
          SetModified(1);
        }
      }
    }
    // Written even if nothing had to be converted, so later calls skip this whole block.
    m_nuFlags = ZRNumber(work);
    SetModified(1);
  }

  // Runs on every call, outside the conversion guard. The units are fetched again because the
  // earlier list exists only inside that block.
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);
  for (int i = 0; i < units.GetSize(); ++i) {
    ZRVergabeBieter* root = units[i]->GetVergabeBieter();
    if (!root) continue;
    // The bidders are gathered first, so the tree is not being iterated while addresses are
    // attached. The root, the unit's award bidder, is left out.
    std::vector<ZRVergabeBieter*> bidders;
    for (ZRPersTreePreOrderIterator it(root); !it.IsDone(); it.Next())
      if (auto* bidder = korvel::FastCast<ZRVergabeBieter*>(it.CurrentNode()); bidder && bidder != root)
        bidders.push_back(bidder);
    for (ZRVergabeBieter* bidder : bidders) {
      // A stored reference that names no row stays as stored: no address is
      // made on a guess (the load told of it).
      if (bidder->HasBieterAdr() || bidder->AddressNamesNoRow()) continue;
      ZRBieterAdresse* address = CreateNewAddress(nullptr);
      if (!address) continue;
      // The placeholder takes its name from the bidder's own designation. Once attached,
      // HasBieterAdr should keep later calls from making another.
      address->SetName(bidder->GetBez());
      address->SetOrt("***");
      bidder->SetBieterAdr(address);
      SetModified(1);
    }
  }
  return true;
}
