// ZRLVNachUnternehmer: its item factories (every group and position of the
// LV is of the subcontracting kind), the deletion of items with their links
// and lump sums, the copy of a whole subcontractor LV, and a breakdown
// structure made from the cost structure.

#include <memory>
#include <unordered_map>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLVCopyParam.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDocFactory.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLvNuTextPosition.h"

namespace {

// A copy made from an item of another LV carries its texts in this LV's format.
void NuItemsTextsForThisLv(ZRLVLeistungsItem* copy, ZRLVLeistungsItem* source, ZRLV* lv) {
  if (!copy || !source) return;
  ZRLV* sourceLv = source->GetLv(0);
  if (!sourceLv || sourceLv == lv) return;
  copy->SetKurzText(copy->ConvertKurzText(source->GetKurzText(), lv));
  copy->SetLangTextAsUncompressed(copy->ConvertLangText(source->GetLangTextUncompressed(), lv));
}

}  // namespace

ZRLVGroup* ZRLVNachUnternehmer::CreateGroup(ZRLVLeistungsItem* source) {
  ZRLVGroup* group = nullptr;
  if (source && (source->IsLVNUItemGroup() || source->IsLVItemGroup())) {
    group = new ZRLVNUGroup(*source);
    NuItemsTextsForThisLv(group, source, this);
  } else {
    group = new ZRLVNUGroup;
  }
  return group;
}

// A null source asks for a blank position, while a source that is neither kind of position gives
// null, so callers have to test the result. CreateGroup differs here: it falls back to a blank
// group. Copied or blank, the position then loses its previous value and revenue reference.
ZRLVPosition* ZRLVNachUnternehmer::CreatePosition(ZRLVLeistungsItem* source) {
  ZRLVNUPosition* position = nullptr;
  if (!source) {
    position = new ZRLVNUPosition;
  } else if (source->IsLVNUItemPosition() || source->IsLVItemPosition()) {
    position = new ZRLVNUPosition(*source);
    if (!source->IsLVNUItemPosition() && theConfiguration.WithMaterialSpecials()) {
      position->SetMatNr(source->GetSapMatNr());
      position->SetWarenGrp(source->GetSapWG());
    }
    NuItemsTextsForThisLv(position, source, this);
  } else {
    return nullptr;
  }
  position->SetVorwert(nullptr, 1, nullptr, true);
  if (position->IsErloesReferenz()) position->SetErloesPos(nullptr);
  if (theConfiguration.WithQuellmarSpecials()) {
    ZRPtrArray<ZRVergabeEinheit*> units;
    // The unit is assigned only when there is exactly one. With two or more the choice is open and
    // the position stays unassigned.
    if (GetVergabeEinheiten(units, true) == 1 && units[0]) position->AddToVergabeEinheit(units[0]);
  }
  return position;
}

ZRLVTextPosition* ZRLVNachUnternehmer::CreateTextPosition(ZRLVLeistungsItem* source) {
  ZRLvNuTextPosition* text = nullptr;
  if (!source) {
    text = new ZRLvNuTextPosition;
  } else if (auto* plain = dynamic_cast<ZRLVTextPosition*>(source)) {
    text = new ZRLvNuTextPosition(*plain);
    NuItemsTextsForThisLv(text, source, this);
  } else {
    return nullptr;
  }
  if (theConfiguration.WithQuellmarSpecials()) {
    ZRPtrArray<ZRVergabeEinheit*> units;
    if (GetVergabeEinheiten(units, true) == 1 && units[0]) text->AddToVergabeEinheit(units[0]);
  }
  return text;
}

// The order matters: whatever needs the item or its links runs first, and the base class deletes
// last. A null item skips the clean-up and goes straight to the base class.
int ZRLVNachUnternehmer::DeleteItemWithChildren(ZRLVItem* item) {
  // Refused before the source remarks or lump sums are touched.
  if (!IsModifyAllowed(1)) return 0;
  if (item) {
    SetRefKas(item, true, true);
    if (auto* position = dynamic_cast<ZRLVNUPosition*>(item)) ResetNuLeKoeffizient(position);
    // The lump sums of every position about to go are undone; one recalculation for all.
    bool undone = false;
    // The walk includes the item itself. UndoPauschOnDelete stands to the left of the "or",
    // because behind it the call would be skipped as soon as one position had reported a change.
    for (ZRLVItem* each : korvel::rawtree::Items(item))
      if (auto* position = dynamic_cast<ZRLVNUPosition*>(each)) undone = UndoPauschOnDelete(position) || undone;
    if (undone) MustRecalc(this, 5701, nullptr);
  }
  return ZRLV::DeleteItemWithChildren(item);
}

void ZRLVNachUnternehmer::ResetPauschOnDelete(ZRLVNUPosition* position) {
  if (UndoPauschOnDelete(position)) MustRecalc(this, 5701, nullptr);
}

// In each award unit one of two cases applies. If the position is a lump sum itself, the positions
// it covers are released; otherwise it is taken out of the lump sums that cover it. True means
// that something was released and the caller has to request the recalculation.
bool ZRLVNachUnternehmer::UndoPauschOnDelete(ZRLVNUPosition* position) {
  if (!position) return false;
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);
  bool undone = false;
  for (int u = 0; u < units.GetSize(); ++u) {
    ZRVergabeEinheit* unit = units[u];
    if (!unit) continue;
    // A lump sum of the whole position covers for every bidder; a lump sum
    // of one bidder (the mark of that bidder's approach) only for that
    // bidder, and is undone for that bidder alike.
    const bool forEveryBidder = position->IsPauschalPos(unit, nullptr);
    ZRPtrArray<ZRVergabeBieter*> bidders;
    GetVergabeBieter(unit, bidders, static_cast<NuBieterArrayTyp>(6), 0, NuSortNone, nullptr);
    bool isLumpSum = forEveryBidder;
    for (int b = 0; !isLumpSum && b < bidders.GetSize(); ++b)
      isLumpSum = bidders[b] && position->IsPauschalPos(unit, bidders[b]);
    if (isLumpSum) {
      // forEveryBidder was read before this loop and is not read again, because the loop clears
      // the marks bidder by bidder.
      for (int b = 0; b < bidders.GetSize(); ++b) {
        ZRVergabeBieter* bidder = bidders[b];
        if (!forEveryBidder && (!bidder || !position->IsPauschalPos(unit, bidder))) continue;
        // The covered positions are fetched before the mark is cleared. Each loses its lump sum,
        // its alignment reference and its alignment amount, which would otherwise go on referring
        // to a position about to be deleted.
        ZRPtrArray<ZRLVNUPosition*> covered;
        position->GetAllPauschalPos(covered, unit, bidder);
        for (int i = 0; i < covered.GetSize(); ++i) {
          covered[i]->SetPauschalPos(nullptr, unit, bidder);
          covered[i]->SetNuEPAngleichungRef(nullptr, unit, bidder);
          covered[i]->SetNuEPAngleichung(ZRCurrencyNumber(), unit, bidder);
          undone = true;
        }
        position->SetNuKennzeichen(0, unit, bidder);
        position->SetNuEPAngleichungRef(nullptr, unit, bidder);
      }
    } else {
      // Bounded by the unit's bidders, in case a bidder's lump sum cannot be undone.
      for (int guard = 0; guard < 1000; ++guard) {
        // Each pass asks for a bidder whose lump sum still covers the position. Clearing the link
        // at the end of the pass makes the next call move on, until none is left.
        ZRVergabeBieter* bidder = position->IsPauschaliert(unit, nullptr);
        if (!bidder) break;
        // Fetched now, because the link is cleared below and the recalculation still needs the
        // lump sum.
        ZRLVLeistungsItem* lumpSum = position->GetPauschalPos(unit, bidder);
        position->SetNuEPAngleichungRef(nullptr, unit, bidder);
        position->SetNuEPAngleichung(ZRCurrencyNumber(), unit, bidder);
        unit->RecalcPauschAngl(bidder, lumpSum, nullptr, true);
        position->SetPauschalPos(nullptr, unit, bidder);
        undone = true;
      }
    }
  }
  return undone;
}

int ZRLVNachUnternehmer::CopyLv(ZRLV* source, ZRLVCopyParam* param, VorwertMap* map, int save, int recalc) {
  if (!ZRLV::CopyLv(source, param, map, save, recalc)) return 0;
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(source);
  if (!nu) return 0;
  nu->CreateRefMap();
  return 1;
}

// ---- copying items of other LVs --------------------------------------------------------------

namespace {

// An empty number is not a zero. CopyItemTree uses this test so that a missing amount is not added
// to known ones.
bool NuCopySet(const ZRNumber& n) { return !n.IsEmpty(); }
bool NuCopySetNonZero(const ZRNumber& n) { return !n.IsEmpty() && n != ZRNumber(0); }

// Whether a line of the item's stored cost estimate references a subcontractor position.
bool NuCopyHasNuPosRefLine(ZRLVLeistungsItem* item) {
  ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
  if (!root) return false;
  for (ZRLVItem* node : korvel::rawtree::Items(root)) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(node);
    if (line && line != root && line->GetNuPosRef()) return true;
  }
  return false;
}

}  // namespace

// Makes the subcontractor counterpart of one source item in two stages: the kind of the source
// decides which item is made, then the children are copied by recursion. The result is null when
// the item is skipped, so it has to be tested before it is added to a parent. The map may be null;
// otherwise it receives each pair of source and copy, except for cost lines.
void ZRLVNachUnternehmer::CopyItemTree(ZRLVItem* source, ZRLVItem*& result, ZRSmallHash<ZRLVItem*, ZRLVItem*>* map,
                                       ZRLVCopyParam* param) {
  result = nullptr;
  if (!source || !param) return;
  ZRLV* L = source->GetLv(0);
  // A cost-estimate line answers the LV of the position that holds it.
  if (!L)
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(source))
      if (ZRLVLeistungsItem* holder = line->GetPosition()) L = holder->GetLv(0);
  if (!L || (L->IsFiltered() && !source->IsInFilter())) return;
  const MengenTyp qt = L->GetMengenTyp();
  const bool orderLv = L->IsAuftragsLV() != 0;
  // Links are made only to LVs of other kinds within the same project. Copies from elsewhere stand
  // alone.
  const bool canLink = !L->IsNachUnternehmerLV() && L->GetProject() == GetProject();
  const bool structure = param->m_positionAlsStruktur != 0;
  auto kaw = [this](const ZRNumber& v) { return theCurrencyConversionManager.ConvertToKAW(v, GetActWaehrung()); };
  auto link = [&](ZRLVNUPosition* made, ZRLVItem* from, int texts) {
    if (!canLink) return;
    made->CreateZuordnung(nullptr, L, this, from, 0, 0, 0, texts);
    SetRefKas(made, false, true);
  };
  // Either the flags in the table get the values listed there, or the copied ones stay and an X in
  // flag 8 is carried over as mark 1. Flag 6 is blanked both ways.
  auto flags = [&](ZRLVNUPosition* made) {
    static const int kReset[][2] = {{0, 'N'}, {1, 'N'}, {2, 'N'},  {5, ' '},  {4, 'N'},  {7, ' '},  {3, ' '}, {9, ' '},
                                    {10, '0'}, {12, '0'}, {8, ' '}, {11, ' '}, {20, ' '}, {22, ' '}, {26, '0'}};
    if (param->m_kennzeichenZuruecksetzen) {
      for (const auto& f : kReset) made->SetFlag(f[0], f[1]);
    } else if (made->GetFlag(8) == 'X') {
      made->SetNuKennzeichen(1, nullptr, nullptr);
    }
    made->SetFlag(6, ' ');
  };
  auto orderFlags = [&](ZRLVNUPosition* made) {
    if (!orderLv) return;
    made->SetErloesPos(nullptr);
    made->SetFlag(2, 'N');
    made->SetFlag(18, 'N');
  };

  ZRLVItem* made = nullptr;
  auto* svc = dynamic_cast<ZRLVLeistungsItem*>(source);
  // With positions as structure, a position that has children other than texts is left out here,
  // and the child walk further down deals with what lies below it.
  if (svc && source->IsLVItemPosition() && !(structure && source->HasChildsIgnoringTextpos())) {
    if (svc->IsErloes() || svc->IsZuschlag()) return;
    // In an order LV one of the position's cost lines may already reference a subcontractor
    // position; a second one is not made.
    if (orderLv && NuCopyHasNuPosRefLine(svc)) return;
    auto* p = dynamic_cast<ZRLVNUPosition*>(CreatePosition(svc));
    if (!p) return;
    link(p, source, param->m_nuLangTextAusInternPos);
    // The copy constructor may have brought both texts along. The parameters have the last word,
    // so this comes after the link.
    if (!param->m_langTextKopieren) p->SetLangTextAsUncompressed(ZRString());
    if (!param->m_infoTextKopieren) p->SetInfoTextAsUncompressed(ZRString());
    flags(p);
    if (orderLv) {
      orderFlags(p);
      ZRNumber gdv(0), cost;
      KalkNuGdvAndEigenkalkForPos(svc, L, gdv, cost, p);
      if (NuCopySet(gdv)) p->SetNuGdV(kaw(gdv), 0);
      if (auto* pi = dynamic_cast<ZRLVPosItem*>(svc)) {
        const ZRNumber ep = pi->GetEinheitsPreisInclAAF(1, qt);
        if (NuCopySet(ep)) p->SetNuGdVEPAG(kaw(ep));
      }
    }
    // Between two subcontractor LVs the own calculation is taken over as it stands, without
    // conversion, and NuGdV only if both are in the order phase. For other LVs the calculation
    // comes from the position's cost sum.
    if (auto* nuSource = dynamic_cast<ZRLVNachUnternehmer*>(L)) {
      if (nuSource->IsAuftragsPhase() && IsAuftragsPhase()) p->SetNuGdV(ZRCurrencyNumber(svc->GetNuGdV()), 0);
      p->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(svc->GetNuEigenKalkulation()));
    } else {
      const ZRExtendedNumber ekt = svc->GetEKTSum(1, qt);
      if (NuCopySet(ekt)) p->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(kaw(ekt)));
    }
    made = p;
  } else if (svc && source->IsLVItemInternPosition() && korvel::rawtree::NumChilds(source) == 0) {
    if (svc->IsNuPosRef()) return;
    auto* intern = dynamic_cast<ZRLVInternPosition*>(svc);
    // The position above the intern position serves as the pattern, and the intern position's own
    // values are written over it afterwards. If it cannot be used, the second call makes a blank
    // one; with a null source CreatePosition does not return null, so p is set from then on.
    auto* p = dynamic_cast<ZRLVNUPosition*>(CreatePosition(intern ? intern->GetPosition() : nullptr));
    if (!p) p = dynamic_cast<ZRLVNUPosition*>(CreatePosition(nullptr));
    link(p, source, param->m_nuLangTextAusInternPos);
    flags(p);
    orderFlags(p);
    p->SetOrdnungsZahl(svc->GetOrdnungsZahl());
    p->SetKurzText(svc->GetKurzText());
    // Written in both cases: when a text is not wanted, an empty one has to replace what came from
    // the pattern position.
    p->SetLangTextAsUncompressed(param->m_langTextKopieren ? svc->GetLangTextUncompressed() : ZRString());
    p->SetInfoTextAsUncompressed(param->m_infoTextKopieren ? svc->GetInfoTextUncompressed() : ZRString());
    p->SetLVMenge(ZRFormulaNumber(svc->GetGesamtLVMenge()), 0);
    p->SetVAMenge(ZRFormulaNumber(svc->GetGesamtVAMenge()), 0);
    p->SetEinheit(svc->GetEinheit());
    ZRNumber cost, limit(0);
    // For an order LV the cost is summed from the direct cost lines, without those outside the
    // filter or already referencing a subcontractor position, and their award limits are added up
    // alongside. Other LVs deliver the whole sum at once.
    if (orderLv) {
      cost = ZRNumber(0);
      ZRLVKostenAnsatzItem* root = svc->GetKostenAnsatzTree(1, qt, true);
      for (int i = 0; root && i < korvel::rawtree::NumChilds(root); ++i) {
        auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(korvel::rawtree::ItemChildAt(root, i));
        if (!line || (L->IsFiltered() && !line->IsInFilter()) || line->IsNuPosRef()) continue;
        const ZRNumber w = line->GetWert();
        if (NuCopySet(w)) cost = cost + w;
        if (NuCopySet(line->GetGrenzwertDerVergabe().GetValue()))
          limit = limit + theCurrencyConversionManager.ConvertToKAW(line->GetGrenzwertDerVergabe()).GetValue();
      }
    } else {
      cost = svc->GetEKTSum(1, qt);
    }
    if (NuCopySet(cost)) p->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(kaw(cost)));
    if (orderLv) {
      const ZRNumber abs = intern ? intern->GetAbsVAMenge(0) : ZRNumber();
      const ZRNumber va = p->GetVAMenge();
      // The limit is related to the quantity of the copy: a limit of 12 with an absolute quantity
      // of 30 and a VA quantity of 60 becomes 12 * 30 / 60 = 6. The VA quantity is read back from
      // p, so it has to be set first. If either quantity is empty or zero, the limit stays
      // unscaled.
      if (NuCopySetNonZero(abs) && NuCopySetNonZero(va)) limit = limit * abs / va;
      p->SetNuGdV(ZRCurrencyNumber(limit, theCurrencyConversionManager.GetBOKeyKAW()), 0);
    }
    p->SetLieferantenNr(svc->GetLieferantenNr());
    p->SetLieferantenName(svc->GetLieferantenName());
    p->SetLieferantenArtNr(svc->GetLieferantenArtNr());
    p->SetDINText(svc->GetDINText());
    p->SetSapWG(svc->GetSapWG());
    p->SetSapMatNr(svc->GetSapMatNr());
    p->SetBukrWerkLgort(svc->GetBukrWerkLgort());
    p->SetEANNr(svc->GetEANNr());
    p->SetAbgleich(svc->GetAbgleich());
    p->SetAktDatum(svc->GetAktDatum());
    p->SetFiltInfoText(svc->GetFiltInfoText());
    if (theConfiguration.WithMaterialSpecials()) {
      p->SetMatNr(svc->GetSapMatNr());
      p->SetWarenGrp(svc->GetSapWG());
    }
    made = p;
  } else if (svc && source->IsLVItemTextPosition()) {
    made = CreateTextPosition(svc);
  } else if (source->IsLVItemKostenAnsatz() && korvel::rawtree::NumChilds(source) == 0) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(source);
    if (!line) return;
    // The pattern is the position the cost line references, or else the one that holds it. An
    // intern position is replaced by the position above it, because CreatePosition does not accept
    // intern positions.
    ZRLVLeistungsItem* P = line->GetLvPosRef();
    if (!P) P = line->GetPosition();
    if (auto* intern = dynamic_cast<ZRLVInternPosition*>(P)) P = intern->GetPosition();
    auto* p = dynamic_cast<ZRLVNUPosition*>(CreatePosition(P));
    if (!p) p = dynamic_cast<ZRLVNUPosition*>(CreatePosition(nullptr));
    p->SetKurzText(line->GetKurzBez().empty() ? line->GetBezeichnung() : line->GetKurzBez());
    p->SetOrdnungsZahl(line->GetKAS());
    const ZRNumber N = ZRNumber(line->GetFaktor());
    const unsigned char t = line->GetFaktorType();
    ZRNumber lvq = line->GetAnteiligeMengeNU(0, 3), vaq = line->GetAnteiligeMengeNU(1, 3);
    ZRNumber O = ZRNumber(line->GetMenge());
    // A factor of type F multiplies the quantities and one of type L divides them: 10 with a
    // factor of 2 gives 20 or 5. Other types change nothing. A zero divisor is skipped, while a
    // zero multiplier is let through and gives 0.
    if (NuCopySet(N) && t == 'F') {
      lvq = lvq * N;
      vaq = vaq * N;
    } else if (NuCopySetNonZero(N) && t == 'L') {
      lvq = lvq / N;
      vaq = vaq / N;
    }
    // Here a zero factor is ignored for both types, since O becomes the divisor of the cost below.
    if (NuCopySetNonZero(N) && NuCopySet(O)) O = t == 'F' ? O * N : (t == 'L' ? O / N : O);
    p->SetLVMenge(ZRFormulaNumber(lvq), 0);
    p->SetVAMenge(ZRFormulaNumber(vaq), 0);
    ZRNumber cost = ZRNumber(line->GetWert());
    // Turns the line's value into a cost per unit: a value of 100 with a quantity of 5 and an F
    // factor of 2 gives 100 / 10 = 10. With an empty or zero quantity the whole value stays.
    if (NuCopySet(cost) && NuCopySetNonZero(O)) cost = cost / O;
    if (NuCopySet(cost)) p->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(kaw(cost)));
    if (orderLv) {
      ZRNumber X = line->GetGrenzwertDerVergabe().GetValue();
      const ZRNumber Y = line->GetAbsVAMenge();
      // Scaled like the limit of an intern position, with the factor already contained in vaq: 8 *
      // 30 / 60 = 4.
      if (NuCopySet(X) && NuCopySetNonZero(Y) && NuCopySetNonZero(vaq)) X = X * Y / vaq;
      if (NuCopySet(X)) p->SetNuGdV(kaw(X), 0);
    }
    if (ZRUnit* unit = line->GetEinheit()) p->SetEinheit(unit);
    link(p, source, 0);
    made = p;
  } else if (svc && source->IsLVItemGroup()) {
    made = CreateGroup(svc);
  }

  if (map && made && !source->IsLVItemKostenAnsatz()) map->SetAt(source, made);

  if (!source->IsLVItemKostenAnsatz() && korvel::rawtree::NumChilds(source) > 0) {
    // A group that holds only groups and texts is copied level by level. With another kind of
    // child, the items found below are hung directly under the copy instead.
    bool onlyGroupsOrTexts = source->IsLVItemGroup() != 0;
    for (int i = 0; onlyGroupsOrTexts && i < korvel::rawtree::NumChilds(source); ++i) {
      ZRLVItem* child = korvel::rawtree::ItemChildAt(source, i);
      onlyGroupsOrTexts = child && (child->IsLVItemGroup() || child->IsLVItemTextPosition());
    }
    if (onlyGroupsOrTexts && made) {
      for (int i = 0; i < korvel::rawtree::NumChilds(source); ++i) {
        ZRLVItem* copy = nullptr;
        CopyItemTree(korvel::rawtree::ItemChildAt(source, i), copy, map, param);
        if (copy) made->AddChild(copy);
      }
    } else {
      ZRLVItem* lastPosition = nullptr;
      for (ZRLVItem* item : korvel::rawtree::Items(source)) {
        if (item == source) continue;
        // As structure, only items without children other than texts are copied. Otherwise the
        // intern positions are passed over.
        if (structure && item->HasChildsIgnoringTextpos()) continue;
        if (!structure && item->IsLVItemInternPosition()) continue;
        // A text below a position has already come along when that position was copied by
        // recursion, so a second copy is avoided here. This relies on the walk reaching a position
        // before the items below it.
        if (item->IsLVItemTextPosition() &&
            (korvel::rawtree::NumChilds(item) > 0 || (lastPosition && korvel::rawtree::IsBelow(item, lastPosition))))
          continue;
        if (item->IsLVItemPosition()) lastPosition = item;
        ZRLVItem* copy = nullptr;
        CopyItemTree(item, copy, map, param);
        // The source gave no item of its own, so the first copy found below takes its place. The
        // walk ends there, as there is no parent to hold further ones.
        if (!made) {
          if (copy) {
            made = copy;
            break;
          }
          continue;
        }
        if (copy) made->AddChild(copy);
      }
    }
  }
  // A copy constructor may have brought the source's object id along. The empty id keeps the copy
  // from being taken for the stored source.
  if (made) made->SetObjId(ZRPObjId());
  result = made;
}

// ---- a breakdown structure from the cost structure -----------------------------------------------

ZRGLD* ZRLVNachUnternehmer::Kstr2GLD(ZRKostenstruktur* structure) {
  if (!structure || !IsModifyAllowed(1)) return nullptr;
  // Owned here until the project holds it: a failed save leaves nothing behind.
  auto gld = std::make_unique<ZRGLD>();
  gld->SetName("GLD" + structure->GetName());
  ZRGLDTree* tree = gld->GetTree();
  auto* root = tree ? dynamic_cast<ZRGLDItem*>(tree->CreateRootItem()) : nullptr;
  if (!root) return nullptr;
  // The structure lists a main cost type before its sub types, so a parent's
  // group exists before its children's.
  std::unordered_map<ZRKostenart*, ZRGLDGroupItem*> groupOf;
  for (ZRKostenart* k : structure->GetKostenarten()) {
    if (!k) continue;
    ZRGLDGroupItem* group = gld->CreateItem();
    group->SetKurzText(k->GetKurzBez());
    group->SetKey(k->GetKas(), 1);
    group->SetEinh(k->GetEinh());
    groupOf[k] = group;
    // The root is the default parent. It takes the main cost types and also a sub type whose main
    // type has no group yet.
    ZRGLDItem* parent = root;
    if (ZRKostenart* main = k->GetParentKostenart()) {
      auto it = groupOf.find(main);
      if (it != groupOf.end()) parent = it->second;
    }
    gld->AddChild(parent, group);
  }
  gld->SetLV(this);
  // Without a database the structure is still returned, only unsaved. The object id is fetched
  // before the save.
  if (ZRDatabase* db = GetDatabase()) {
    db->GetNewObjectId(gld.get());
    db->Save(gld.get(), 1);
  }
  ZRGLD* made = gld.release();
  // Project, views and the LV's own list are told only now, so none of them sees a structure whose
  // save threw an exception.
  if (ZRProjekt* project = GetProject()) project->AddBO(made);
  if (ZRDocument* doc = theDocFactory.LookupDoc(made)) doc->UpdateAllViews(2492);
  GetGLDAggr().Add(made);
  SetModified(1);
  return made;
}
