// Copying an LV into this one: basic data, award data per cost type and the
// item tree with its cost estimates, steered by ZRLVCopyParam and followed by
// the replacement of master-data references. The recursive item copy
// (CopyItemTree) also serves partial copies and the copies of previous values.

#include <vector>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVCopyHelpers.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "lvkinds/ZRLVKartDaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"
#include "support/ZRWaitCursor.h"

namespace {

ZRLVLeistungsItem* CopyService(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item); }

// The product of two numbers; empty when either is empty.
ZRNumber TimesCopyLv(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return {};
  return a * b;
}

// Whether every line below the root carries a recipe (false without lines).
bool AllLinesCarryRecipes(ZRLVKostenAnsatzItem* root) {
  if (root->ZRNode::GetNumChilds() == 0) return false;
  std::vector<ZRNode*> stack;
  for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i) stack.push_back(root->ZRNode::GetChildAt(i));
  // The explicit stack makes this a walk over the lines at every depth, in no particular order.
  // The first line without a recipe ends it with false; a node that is not a cost-estimate line is
  // skipped together with what lies below it.
  while (!stack.empty()) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(stack.back());
    stack.pop_back();
    if (!line) continue;
    if (!line->GetRezept()) return false;
    for (int i = 0; i < line->ZRNode::GetNumChilds(); ++i) stack.push_back(line->ZRNode::GetChildAt(i));
  }
  return true;
}

// Strictly below: an item is not below itself, and a null on either side gives false. The
// selection code in CopyItemTree relies on both.
bool IsBelow(ZRLVItem* item, ZRLVItem* ancestor) {
  return item && ancestor && item != ancestor && item->ZRNode::IsDescendantOf(ancestor);
}

// The previous-value reference and its texts go.
void DropVorwert(ZRLVLeistungsItem* copy, bool texts) {
  copy->SetVorwert(nullptr, 1, nullptr, true);
  if (texts) {
    copy->SetVorwertOz(ZRString());
    copy->SetOriginLV(ZRString());
  }
}

}  // namespace

// ---- steps shared by the item copies -----------------------------------------------------------------

namespace korvel::lvcopy {

// Flags that are not in the table keep the value they came with. Flag 18, which CopyItemTree sets
// to 'N' before calling this, is therefore not disturbed.
void ResetPositionFlags(ZRLVLeistungsItem* copy) {
  static const struct {
    int id;
    char c;
  } kDefaults[] = {{0, 'N'},  {1, 'N'},  {2, 'N'},  {5, ' '},  {6, ' '},  {4, 'N'},  {7, ' '},  {3, ' '},
                   {9, ' '},  {10, '0'}, {12, '0'}, {8, ' '},  {11, ' '}, {20, ' '}, {22, ' '}, {26, '0'}};
  for (const auto& d : kDefaults) copy->SetFlag(d.id, d.c);
}

// The quantities become empty, not 0. The difference matters in calculations such as TimesCopyLv,
// where an empty operand makes the whole product empty.
void EmptyAbrechnungsMengen(ZRLVLeistungsItem* copy) {
  copy->SetReMengeNeu(ZRFormulaNumber(), 1, 0);
  copy->SetLeMengeNeu(ZRFormulaNumber(), 1, 0);
  copy->SetReMengeAlt(ZRNumber());
  copy->SetLeMengeAlt(ZRNumber());
  copy->SetDiffEPEKT(ZRNumber());
  copy->SetDiffLVMengeREMenge(ZRNumber());
  copy->SetConfirmMengeNeu(ZRNumber());
  copy->SetConfirmMengeAlt(ZRNumber());
  copy->SetProdLeMengeNeu(ZRFormulaNumber());
  copy->SetProdLeMengeAlt(ZRNumber());
}

void ResetGroupFlags(ZRLVLeistungsItem* copy) {
  copy->SetFlag(40, 'N');
  copy->SetFlag(41, '0');
  copy->SetFlag(42, '0');
}

// A price already fixed at the source wins; only when it is empty is the calculated unit price
// taken and converted. Both are rounded by RoundEPPreis before they are stored. When neither
// yields a price, the copy is left as it was created.
void FixUnitPrice(ZRLVLeistungsItem* source, ZRLVLeistungsItem* copy) {
  ZRCurrencyNumber price = source->GetEinheitsPreisFixed();
  if (price.IsEmpty()) {
    ZRLV* lv = source->GetLv(0);
    const ZRExtendedNumber ep = source->GetEinheitsPreis(1, lv ? lv->GetMengenTyp() : 0);
    price = theCurrencyConversionManager.ConvertToKAW(ZRNumber(ep));
  }
  if (price.IsEmpty()) return;
  copy->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(theCurrencyConversionManager.RoundEPPreis(price)), ZRString());
}

// The link of an item to a task is carried over only if this holds for the target LV. It reads the
// LV's basic data, so CopyGrunddaten must already have set the schedule.
bool HasScheduleWithCalendar(ZRLV* lv) {
  auto* schedule = dynamic_cast<ZRTimeSchedule*>(lv->GetLVGrunddaten()->GetTimeSchedulePtr());
  return schedule && schedule->GetCalPtr();
}

}  // namespace korvel::lvcopy

using namespace korvel::lvcopy;

// ---- CopyLv ---------------------------------------------------------------------------------------

int ZRLV::CopyLv(ZRLV* source, ZRLVCopyParam* param, VorwertMap* map, int save, int recalc) {
  // A result of 0 means that nothing was changed. From here on the result is 1, even when the
  // source has no item tree and only basic data and award data were copied.
  if (!source || !IsModifyAllowed(1)) return 0;
  ZRWaitCursor wait;

  // The basic data come before the items because CopyItemTree asks this LV for its time schedule
  // and calendar when it decides whether task links are kept.
  CopyGrunddaten(source->GetLVGrunddaten(), param);
  // This takes over the source's own source LV, not the source itself.
  SetSourceLV(source->GetSourceLV());
  CopyNachlassFaktor(source, param);

  ZRLVItemTree* sourceTree = source->GetLVItemTree();
  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVItem* sourceRoot = sourceTree ? ZRLVItem::FromNode(sourceTree->GetRoot()) : nullptr;
  ZRLVItem* root = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
  ZRLVItem* tempRoot = nullptr;
  if (sourceRoot) {
    // The temporary root goes on every path; what it still holds goes with it.
    korvel::ScopeExit release([&] {
      if (!tempRoot) return;
      // The pair (source root, temporary root) must not outlive the temporary root.
      if (map && map->Find(sourceRoot) && map->GetAt(sourceRoot) == tempRoot) map->RemoveKey(sourceRoot);
      tempRoot->Delete();
      tempRoot = nullptr;
    });
    // With inclusive false the source root is copied like a group into a new temporary root,
    // instead of being matched with this LV's root. Only its children are wanted; they are moved
    // across below, so the existing root keeps its own data.
    CopyItemTree(sourceRoot, tempRoot, false, param, map, 0);
    if (tempRoot && root) {
      // Removing a child moves the next one to index 0, so the loop reads index 0 until no child
      // is left. Each child is fetched before it is detached, because afterwards the temporary
      // root no longer leads to it.
      while (tempRoot->ZRNode::GetNumChilds() > 0) {
        ZRLVItem* child = ZRLVItem::FromNode(tempRoot->ZRNode::GetChildAt(0));
        tempRoot->ZRNode::RemoveChildAt(0, 0);
        if (!child) continue;
        root->ZRNode::AddChild(child);
        child->SetParentRef(root);
      }
      ZRLVItemTree::NoteLinksChanged();
    }
  }
  // This has to wait until the children hang below the real root.
  SetLVCacheForLeistItems(this);

  // The replacements run on the finished tree, since the copied items still refer to the source's
  // master data. Each one needs both its map and a non-zero mode; a map alone does nothing.
  // Previous values are left alone when this LV is itself a previous-value LV.
  if (param && root) {
    if (param->m_kostenartenDict && param->m_kostenstrukturModus)
      KostenStundenartenErsetzen(root, param->m_kostenartenDict, 0, 1, 1);
    if (param->m_stundenartenDict && param->m_stundenstrukturModus)
      KostenStundenartenErsetzen(root, param->m_stundenartenDict, 1, 1, 1);
    if (!IsVorwertLV() && param->m_vorwertDict && param->m_vorwertModus)
      VorwerteErsetzen(root, param->m_vorwertDict, 0, 1, 1);
    if (param->m_rezeptDict && param->m_rezeptModus) RezepteErsetzen(root, param->m_rezeptDict, 0);
  }

  // Without a database neither saving, recalculation nor counting takes place. Saving happens only
  // for the exact value 1, while any non-zero recalc triggers the recalculation, which follows the
  // save.
  if (ZRDatabase* db = theDatabaseManager.SafeGetDatabase(GetDbIdx())) {
    if (save == 1) db->Save(this, 1);
    if (recalc) MustRecalc(this, 0, nullptr);
    if (ZRLVItemTree* t = GetLVItemTree()) t->CountItems();
  }
  return 1;
}

// ---- CopyGrunddaten --------------------------------------------------------------------------------

void ZRLV::CopyGrunddaten(ZRLVGrunddaten* source, ZRLVCopyParam* param) {
  if (!source) return;
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  // Copying the basic data onto themselves would, among other things, add previous-value LVs to
  // the list being read, so this case ends here.
  if (gd == source) return;
  gd->SetBearbeiter(source->GetBearbeiter());
  gd->SetAnlageDatum(source->GetAnlageDatum());
  gd->SetAenderung(source->GetAenderung());
  gd->SetFaktor(source->GetFaktor());
  gd->SetMehrwertsteuer(source->GetMehrwertsteuer());
  gd->SetProzGeschk(source->GetProzGeschk());
  gd->SetAuftraggeber(source->GetAuftraggeber());
  gd->SetAuftragnehmer(source->GetAuftragnehmer());
  gd->SetImportDatum(source->GetImportDatum());
  // An offer copy takes the import data as a whole and unpacks the fields from them; any other LV
  // takes only the import designation.
  if (IsAngebotsKopie()) {
    gd->SetImportGrunddaten(source->GetImportGrunddaten());
    gd->DeSerializeImportExportFields();
  } else {
    gd->SetImportBezeichnung(source->GetImportBezeichnung());
  }

  // The target gets a ZRStructure object of its own, so widening the OZ levels here later does not
  // change the source's. The reference taken before SetOZStrukt keeps the object alive during the
  // hand-over, and Delete gives that reference up again.
  if (ZRStructure* structure = source->GetOZStruktPtr()) {
    auto* copy = new ZRStructure(*structure);
    copy->IncrRefCounter();
    gd->SetOZStrukt(copy);
    copy->Delete();
  }

  // Mode 0, or no parameters, keeps the source's object; mode 2 leaves the reference empty; any
  // other mode takes the object chosen in the parameters. Mode 1 with nothing chosen therefore
  // also gives null.
  auto pick = [param](int mode, ZRBO* own, ZRBO* chosen) -> ZRBO* {
    if (!param || mode == 0) return own;
    return mode == 2 ? nullptr : chosen;
  };
  const int kasMode = param ? param->m_kostenstrukturModus : 0;
  const int basMode = param ? param->m_stundenstrukturModus : 0;
  const int rezMode = param ? param->m_rezeptModus : 0;
  gd->SetKostenstruktur(pick(kasMode, source->GetKostenstrukturPtr(),
                             param ? reinterpret_cast<ZRBO*>(param->m_kostenstruktur) : nullptr));
  gd->SetStundenstruktur(pick(basMode, source->GetStundenstrukturPtr(),
                              param ? reinterpret_cast<ZRBO*>(param->m_stundenstruktur) : nullptr));
  // The schedule knows no replacement: only mode 2 drops it, and every other mode takes over the
  // source's.
  gd->SetTimeSchedule(param && param->m_terminplanModus == 2 ? nullptr : source->GetTimeSchedulePtr());
  gd->SetRezept(pick(rezMode, source->GetRezeptVerzPtr(),
                     param ? reinterpret_cast<ZRBO*>(param->m_rezeptverzeichnis) : nullptr));

  // Mode 2 removes the previous-value LVs this LV already lists. They are collected first so that
  // the removals cannot disturb the index loop. In the other modes the source's LVs are added to
  // those already present; none is removed.
  if (param && param->m_vorwertModus == 2) {
    std::vector<ZRLV*> own;
    for (int i = 0; i < gd->GetAnzVorwert(); ++i)
      if (ZRLV* lv = gd->GetVorwertPtr(i)) own.push_back(lv);
    for (ZRLV* lv : own) RemoveReference(lv);
  } else {
    for (int i = 0; i < source->GetAnzVorwert(); ++i)
      if (ZRLV* lv = source->GetVorwertPtr(i)) gd->AddVorwert(lv);
  }

  gd->SetWaehrungsPtr(source->GetWaehrungsPtr());
  gd->SetBemerkung(source->GetBemerkung());
  gd->SetStichtagAlt(source->GetStichtagAlt());
  gd->SetStichtagNeu(source->GetStichtagNeu());
  gd->SetPeriode(source->GetPeriode());
}

// ---- CopyNachlassFaktor ----------------------------------------------------------------------------

void ZRLV::CopyNachlassFaktor(ZRLV* source, ZRLVCopyParam* param) {
  // Award data are carried only by offer LVs, so for any other target this step does nothing.
  // Which kind of LV the source is plays no part.
  if (!source || !IsAngebotLV()) return;
  if (ZRLVKartenWerteDict* built = GetBuiltKartenWerteDict()) {
    // The old records are collected before the dictionary is discarded, because it is the only way
    // used here to reach them. They are then removed one by one.
    std::vector<ZRLVKartDaten*> records;
    for (int i = 0; i < built->GetCount(); ++i)
      if (ZRLVKartDaten* r = built->GetValueAt(i)) records.push_back(r);
    DiscardKartenWerteDict();
    for (ZRLVKartDaten* r : records) RemoveKartDaten(r);
  }
  ZRLVKartenWerteDict* sourceDict = source->GetKartenWerteDict();
  if (!sourceDict) return;
  // The source's pairs first: the target's dictionary may be rebuilt while records are added.
  std::vector<std::pair<ZRKostenart*, ZRLVKartDaten*>> pairs;
  for (int i = 0; i < sourceDict->GetCount(); ++i) pairs.emplace_back(sourceDict->GetKeyAt(i), sourceDict->GetValueAt(i));
  const ZRLV::KostenartMap* kasMap = param ? param->m_kostenartenDict : nullptr;
  for (auto [kostenart, record] : pairs) {
    if (!record) continue;
    // A cost type with an entry in the map is replaced by its counterpart; one without an entry
    // stays as it is. The loop variables are copies, so the collected pairs do not change.
    if (kasMap && kostenart && kasMap->Find(kostenart)) kostenart = kasMap->GetAt(kostenart);
    auto* copy = new ZRLVKartDaten(*record);
    copy->SetKostenart(kostenart);
    // A record that the LV does not accept has no owner and is deleted here. An accepted one
    // belongs to the LV and must not be freed.
    if (!AddKartDaten(copy)) {
      delete copy;
      continue;
    }
    // A record without a cost type is kept by the LV but cannot be entered in the dictionary,
    // which is keyed by cost type. The dictionary is fetched again for each record because adding
    // one may have caused it to be rebuilt.
    if (kostenart)
      if (ZRLVKartenWerteDict* dict = GetKartenWerteDict()) dict->SetAt(kostenart, copy);
  }
}

// ---- CopyItemTree ----------------------------------------------------------------------------------

void ZRLV::CopyItemTree(ZRLVItem* source, ZRLVItem*& copy, bool inclusive, ZRLVCopyParam* param, VorwertMap* map,
                        int withoutBreakdown) {
  // On every refusal the method returns before touching copy. Callers therefore pass a pointer set
  // to null and read null afterwards as "not copied"; the whole subtree of a refused item is left
  // out with it.
  if (!source) return;
  ZRLV* sourceLv = source->GetLv(0);
  const bool isKas = source->IsLVItemKostenAnsatz() != 0;

  // 1. Admission.
  if (sourceLv && sourceLv->IsFiltered() && !source->IsInFilter()) return;
  // Cost-estimate items are exempt from this filter switch, so a position that passes brings its
  // estimate along without each line being tested here.
  if (param && param->m_nurImFilter && !isKas && !source->IsInFilter()) return;
  // Refusing the estimate root is enough to copy positions without any estimate: step 3 then gets
  // no new root and attaches nothing.
  if (isKas && param && !param->m_kostenAnsatzKopieren) return;

  // 2. Creation by kind.
  ZRLVLeistungsItem* svc = CopyService(source);
  ZRLVItem* made = nullptr;
  bool ownRoot = false;
  if (source->IsLVItemPosition() && svc) {
    // With m_uebernahme 1, revenue positions are always left out and subcontracted ones always
    // taken. Otherwise both kinds are copied only when inclusive is set. A subcontracted position
    // in a plain copy with inclusive false is thus skipped, but with m_uebernahme 1 it is copied
    // and loses its flag.
    if (param && param->m_uebernahme == 1) {
      if (svc->IsErloes()) return;
    } else if ((svc->IsNU() || svc->IsErloes()) && !inclusive) {
      return;
    }
    ZRLVPosition* pos = CreatePosition(svc);
    if (!pos) return;
    made = pos;
    // Without parameters none of these adjustments run: texts, previous value, flags and
    // quantities stay as CreatePosition delivered them.
    if (param) {
      // A subcontracted position taken over is no longer subcontracted here;
      // only the copy changes, the source keeps its flag.
      if (param->m_uebernahme == 1 && svc->IsNU()) pos->SetFlag(18, 'N');
      if (param->m_uebernahme == 1 && IsAuftragsLV()) SetVWLvOZBez(source, pos);
      if (param->m_einheitsPreiseFixieren == 1) FixUnitPrice(svc, pos);
      if (param->m_vorwertModus == 2) DropVorwert(pos, true);
      if (!param->m_langTextKopieren) pos->SetLangTextAsUncompressed(ZRString());
      if (!param->m_infoTextKopieren) pos->SetInfoTextAsUncompressed(ZRString());
      // The link is written in either case. It stays null unless linking is wanted, the source has
      // a task and this LV's schedule has a calendar.
      ZRTimeScheduleItem* task = nullptr;
      if (param->m_terminVerknuepfungKopieren == 1 && svc->HasTsItemPtr() && HasScheduleWithCalendar(this))
        task = svc->GetTsItemPtr();
      pos->SetTsItemPtr(task);
      // The reset comes first and the reporting option second; in the other order the reset could
      // overwrite flags the option has just set.
      if (param->m_kennzeichenZuruecksetzen == 1) {
        ResetPositionFlags(pos);
        if (IsAuftragsLV()) ApplyReportingOption(*pos);
      }
      if (!param->m_abrechnungsMengenKopieren) EmptyAbrechnungsMengen(pos);
    }
    pos->SetAkGdV(ZRNumber());
    // Without inclusive no revenue position is copied, so a reference to one would lead out of the
    // copy.
    if (!inclusive) pos->SetErloesPos(nullptr);
    if (param && param->m_basisdatenKopieren == 1) {
      if (auto* srcPos = dynamic_cast<ZRLVPosition*>(svc)) {
        ZRPtrArray<ZRLVBasisdatenIpd*>* records = srcPos->GetBasisDatenIpd();
        for (int i = 0; records && i < records->GetSize(); ++i) {
          ZRLVBasisdatenIpd* record = records->GetAt(i);
          if (!record) continue;
          // The copy starts with a reference of our own, so a count above 1 shows that the LV has
          // kept it. Delete then gives up our reference: a kept record goes from 2 to 1 and lives
          // on, a refused one from 1 to 0 and disappears.
          auto* recordCopy = new ZRLVBasisdatenIpd(*record);
          recordCopy->IncrRefCounter();
          AddToBasisDatenIpd(recordCopy);
          // Only a record that the LV keeps is listed by the copy.
          if (recordCopy->GetRefCounter() > 1) {
            recordCopy->SetPosRef(pos);
            pos->GetBasisDatenIpd()->Add(recordCopy);
          }
          recordCopy->Delete();
        }
      }
    }
    // Between two subcontractor LVs the own calculation is always carried over, but the NuGdV
    // value only when both are in the contract phase.
    if (IsNachUnternehmerLV() && sourceLv && sourceLv->IsNachUnternehmerLV()) {
      if (IsAuftragsPhase() && sourceLv->IsAuftragsPhase()) pos->SetNuGdV(ZRCurrencyNumber(svc->GetNuGdV()), 0);
      pos->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(svc->GetNuEigenKalkulation()));
    }
  } else if (source->IsLVItemInternPosition() && svc) {
    ZRLVInternPosition* ipos = CreateInternPosition(svc);
    if (!ipos) return;
    made = ipos;
    if (param) {
      if (param->m_uebernahme == 1 && IsAuftragsLV()) SetVWLvOZBez(source, ipos);
      if (param->m_vorwertModus == 2) DropVorwert(ipos, true);
      if (!param->m_langTextKopieren) ipos->SetLangTextAsUncompressed(ZRString());
      if (!param->m_infoTextKopieren) ipos->SetInfoTextAsUncompressed(ZRString());
      if (!param->m_abrechnungsMengenKopieren) EmptyAbrechnungsMengen(ipos);
      if (param->m_kennzeichenZuruecksetzen == 1) {
        ipos->SetFlag(28, 'N');
        ipos->SetFlag(29, ' ');
        ipos->SetFlag(38, ' ');
      }
    }
    ipos->SetAkGdV(ZRNumber());
  } else if (source->IsLVItemTextPosition() && svc) {
    ZRLVTextPosition* text = CreateTextPosition(svc);
    if (!text) return;
    made = text;
    if (param && param->m_vorwertModus == 2) DropVorwert(text, false);
  } else if (isKas) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(source);
    if (!line) return;
    // In a takeover, a line that refers to a subcontractor position is left out, along with all
    // lines below it.
    if (param && param->m_uebernahme == 1 && line->GetNuPosRef()) return;
    // The root class is tested first because a root is also a line. Copied as a plain line it
    // would fail the type check in step 3 and be thrown away.
    if (auto* kasRoot = dynamic_cast<ZRLVKostenAnsatzRoot*>(line)) {
      made = new ZRLVKostenAnsatzRoot(*kasRoot);
    } else {
      // When recipes are to be left out, a line with a recipe goes completely, including its lines
      // below.
      if (line->GetRezept() && param && param->m_rezeptModus == 2) return;
      auto* lineCopy = new ZRLVKostenAnsatzItem(*line);
      made = lineCopy;
      lineCopy->SetBasisdatenToValues(*line);
      if (param) {
        // The sign tells SetKostenWerte about a takeover: the initial mode 1 is passed as -1 when
        // m_uebernahme is 1 and as 1 otherwise.
        lineCopy->SetKostenWerte(line,
                                 param->m_uebernahme == 1 ? -param->m_kostenWerteModus : param->m_kostenWerteModus);
        if (param->m_stundenstrukturModus != 1) lineCopy->SetBAS(nullptr);
      }
      // The copied line refers to the same subcontractor position as the source line, not to a
      // copy of it. If the target is an offer, the limit, award and expected values are emptied,
      // since they belong to the contract's award.
      if (sourceLv && sourceLv->IsAuftragsLV()) {
        if (ZRLVItem* nu = line->GetNuPosRef()) lineCopy->SetNuPosRef(nu);
        if (IsAngebotLV()) {
          lineCopy->SetGrenzwertDerVergabe(ZRCurrencyNumber(), 1, false);
          lineCopy->SetVergabe(ZRCurrencyNumber());
          lineCopy->SetErwWert(ZRCurrencyNumber());
        }
      }
    }
  } else if (source->IsLVItemGroup() && svc) {
    // In an inclusive copy the source root is matched with the root this LV already has. That root
    // is not created here, so it gets none of the resets below, is not deleted on a fault and
    // keeps its object id. If there is no root yet, a group is created as usual.
    ZRLVItemTree* tree = inclusive && source->IsRoot() ? GetLVItemTree() : nullptr;
    if (tree && tree->GetRoot()) {
      made = ZRLVItem::FromNode(tree->GetRoot());
      ownRoot = true;
    } else {
      ZRLVGroup* group = CreateGroup(svc);
      if (!group) return;
      made = group;
      if (param) {
        if (param->m_vorwertModus == 2) DropVorwert(group, false);
        if (param->m_kennzeichenZuruecksetzen == 1) ResetGroupFlags(group);
        if (IsAuftragsLV() && !param->m_abrechnungsMengenKopieren) {
          group->SetLeMengeNeu(ZRFormulaNumber(), 1, 0);
          group->SetLeMengeAlt(ZRNumber());
        }
        ZRTimeScheduleItem* task = nullptr;
        if (param->m_terminVerknuepfungKopieren == 1 && svc->HasTsItemPtr() && HasScheduleWithCalendar(this))
          task = svc->GetTsItemPtr();
        group->SetTsItemPtr(task);
      }
    }
  }
  // Items of no known kind end here, as does a kind whose object is not a service item.
  if (!made) return;
  copy = made;
  // Whatever goes wrong below, a copy nobody received is not left behind.
  korvel::ScopeExit dropOnFault([&] {
    if (!ownRoot && copy == made) made->Delete();
    copy = nullptr;
  });

  // 3. Cost estimate.
  auto* madeSvc = CopyService(made);
  // Only an item without real children carries its estimate over; text positions below it do not
  // count as children. Mode 2 of the cost structure leaves the estimate out, because its lines
  // would have no cost structure to refer to.
  if (source->IsLVItemPosItem() && svc && madeSvc && !source->HasChildsIgnoringTextpos() &&
      svc->GetRealKostenAnsatzTree() && !(param && param->m_kostenstrukturModus == 2)) {
    ZRLVKostenAnsatzItem* kasRoot = svc->GetRealKostenAnsatzTree();
    bool skip = false;
    // A contract LV does not take over an estimate without lines, nor one in which every line has
    // a recipe, unless recipes are being replaced (mode 1). One line without a recipe is enough
    // for the whole estimate to be copied.
    if (IsAuftragsLV() && kasRoot->IsLVItemKostenAnsatzRoot()) {
      if (kasRoot->ZRNode::GetNumChilds() == 0) skip = true;
      else if (AllLinesCarryRecipes(kasRoot) && !(param && param->m_rezeptModus == 1)) skip = true;
    }
    if (!skip) {
      ZRLVItem* newRoot = nullptr;
      CopyItemTree(kasRoot, newRoot, inclusive, param, map, 0);
      // The new root changes hands here: the item takes it and the root learns its position. A
      // result of any other type has no owner and is deleted.
      if (auto* r = dynamic_cast<ZRLVKostenAnsatzRoot*>(newRoot)) {
        madeSvc->SetKostenAnsatzTree(r);
        r->SetPosition(madeSvc);
      } else if (newRoot) {
        newRoot->Delete();
        newRoot = nullptr;
      }
      ZRLVKostenAnsatzItem* copiedRoot = madeSvc->GetRealKostenAnsatzTree();
      if (param && param->m_uebernahme == 1 && copiedRoot && copiedRoot->ZRNode::GetNumChilds() > 0 &&
          kasRoot->ZRNode::GetNumChilds() > 0) {
        // The first line of the source estimate supplies the factor for the quantities in a
        // takeover, and a factor of 1 changes nothing. With factor 2, a quantity GetMenge(0) of 10
        // and GetMenge(1) of 8, the copy gets 20 as LV quantity and 16 as VA quantity. In projects
        // with type flag 3 the first operand comes from GetLVVAFaktorMenge, with empty read as 0.
        auto* first = dynamic_cast<ZRLVKostenAnsatzItem*>(kasRoot->ZRNode::GetChildAt(0));
        const ZRNumber atf = first ? first->GetATF() : ZRNumber();
        if (!(atf == ZRNumber(1))) {
          ZRNumber q;
          ZRProjekt* project = GetProject();
          if (project && project->GetTypeFlag() == 3) {
            q = svc->GetLVVAFaktorMenge(1);
            if (q.IsEmpty()) q = ZRNumber(0);
          } else {
            q = ZRNumber(madeSvc->GetMenge(0));
          }
          const ZRNumber v = ZRNumber(svc->GetMenge(1));
          madeSvc->SetLVMenge(ZRFormulaNumber(TimesCopyLv(atf, q)), 0);
          madeSvc->SetVAMenge(ZRFormulaNumber(TimesCopyLv(atf, v)), 0);
        }
      }
    }
    // This works on the estimate just attached, so it must follow step 3's hand-over.
    if (sourceLv && sourceLv->IsAuftragsLV() && made->IsLVItemPosItem() && !inclusive)
      if (auto* posItem = dynamic_cast<ZRLVPosItem*>(made)) posItem->CompressNUKasItems();
  }

  // 4. Map entry.
  if (map) {
    // The pairs lead from source item to copy. An inclusive copy records cost-estimate items too
    // but leaves out the root, whose counterpart is this LV's own root; any other copy records
    // everything except cost-estimate items. m_alleZuordnen overrides both and records each item.
    bool record = false;
    if (param && param->m_alleZuordnen == 1)
      record = true;
    else if (!inclusive)
      record = !isKas;
    else
      record = !source->IsRoot();
    if (record) map->SetAt(source, made);
  }

  // 5. Breakdown structures.
  if (withoutBreakdown == 0 && source->IsLVItemPosItem() && svc && madeSvc) CopyGLDConnections(svc, madeSvc, nullptr);

  // 6. Children.
  if (source->ZRNode::GetNumChilds() > 0) {
    // One entry to copy, and whether the selection continues below it: 1 restricts the next level
    // to selected entries, 0 copies everything below.
    struct Taken {
      ZRLVItem* item;
      unsigned char below;
    };
    std::vector<Taken> taken;
    // The list is in pre-order, so the entries below source directly follow it. Take R, A, A1, B,
    // with A and B below R and A1 below A. At R, A is taken with below 1, A1 is skipped because
    // A's own call handles it, and B is taken with below 0. If source itself is not listed,
    // nothing below it is taken.
    if (param && param->m_auswahlAktiv && param->m_auswahlUnterhalb && !isKas) {
      ZRPtrArray<ZRLVItem*>* list = param->m_auswahl;
      int at = -1;
      for (int i = 0; list && i < list->GetSize(); ++i)
        if (list->GetAt(i) == source) {
          at = i;
          break;
        }
      ZRLVItem* last = nullptr;
      for (int j = at < 0 ? (list ? list->GetSize() : 0) : at + 1; list && j < list->GetSize(); ++j) {
        ZRLVItem* entry = list->GetAt(j);
        if (!IsBelow(entry, source)) break;
        // Entries need only lie below source, not directly under it. A selected item whose parent
        // is not selected therefore becomes a direct child of this copy.
        if (last && IsBelow(entry, last)) continue;
        const bool next = j + 1 < list->GetSize() && IsBelow(list->GetAt(j + 1), entry);
        taken.push_back({entry, static_cast<unsigned char>(next ? 1 : 0)});
        last = entry;
      }
    } else if (param && param->m_ansatzAuswahlAktiv && param->m_ansatzAuswahlUnterhalb && isKas) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(source);
      ZRLVLeistungsItem* owner = line ? line->GetPosition() : nullptr;
      ZRPtrArray<ZRLVKostenAnsatzItem*>* selected = nullptr;
      if (param->m_ansatzAuswahl && owner && param->m_ansatzAuswahl->Find(owner))
        selected = param->m_ansatzAuswahl->GetAt(owner);
      auto listed = [selected](ZRNode* node) {
        for (int i = 0; selected && i < selected->GetSize(); ++i)
          if (static_cast<ZRNode*>(selected->GetAt(i)) == node) return true;
        return false;
      };
      // A line is taken when it or one of its direct children is listed; the second case brings a
      // parent along so that the child has a place in the copy. If the position has no list, none
      // of its lines are copied.
      if (selected) {
        for (int i = 0; i < source->ZRNode::GetNumChilds(); ++i) {
          ZRNode* child = source->ZRNode::GetChildAt(i);
          bool childListed = false;
          for (int k = 0; k < child->GetNumChilds() && !childListed; ++k) childListed = listed(child->GetChildAt(k));
          if (listed(child) || childListed)
            taken.push_back({ZRLVItem::FromNode(child), static_cast<unsigned char>(childListed ? 1 : 0)});
        }
      }
    } else {
      for (int i = 0; i < source->ZRNode::GetNumChilds(); ++i)
        taken.push_back({ZRLVItem::FromNode(source->ZRNode::GetChildAt(i)), 0});
    }

    // The switch is a member of the parameters, which the whole recursion shares. Items and
    // cost-estimate lines have separate ones, so narrowing the item selection does not narrow the
    // estimates.
    unsigned char* selectionSwitch = nullptr;
    if (param && !isKas && param->m_auswahlAktiv) selectionSwitch = &param->m_auswahlUnterhalb;
    if (param && isKas && param->m_ansatzAuswahlAktiv) selectionSwitch = &param->m_ansatzAuswahlUnterhalb;
    const unsigned char savedSwitch = selectionSwitch ? *selectionSwitch : 0;
    korvel::ScopeExit restoreSwitch([&] {
      if (selectionSwitch) *selectionSwitch = savedSwitch;
    });
    for (const Taken& t : taken) {
      if (!t.item) continue;
      // The nested call reads this value to choose its children. It is put back straight after the
      // call, otherwise the choice made for one child would still apply when the next position's
      // estimate is copied.
      if (selectionSwitch) *selectionSwitch = t.below;
      ZRLVItem* newChild = nullptr;
      CopyItemTree(t.item, newChild, inclusive, param, map, withoutBreakdown ? 1 : 0);
      if (selectionSwitch) *selectionSwitch = savedSwitch;
      // A refused child is simply missing from the copy; its siblings are still processed.
      if (!newChild) continue;
      made->ZRNode::AddChild(newChild);
      if (ownRoot) newChild->SetParentRef(made);
      auto* variant = dynamic_cast<ZRLVPosition*>(t.item);
      // A variant position must refer to a base position in the new tree, not in the source. The
      // search runs backwards from the new child, which must already be attached for GetPrevious
      // to find its neighbours. It stops at the first position or at the copied parent, so it
      // never links beyond this copy.
      if (variant && t.item->IsLVItemPosition() && variant->IsVariantpos()) {
        auto* newPos = dynamic_cast<ZRLVPosition*>(newChild);
        // The nearest earlier position inside the copy of this item.
        for (ZRNode* node = newChild->ZRNode::GetPrevious(); newPos && node; node = node->GetPrevious()) {
          ZRLVItem* item = ZRLVItem::FromNode(node);
          if (item && item->IsLVItemPosition()) {
            if (auto* base = dynamic_cast<ZRLVPosition*>(item)) {
              base->SetVariantpos(newPos, 1);
              newPos->SetBasispos(base, 1);
            }
            break;
          }
          if (node == made) break;
        }
      }
    }
  }

  // 7. A new object id when saved (this LV's own root keeps its own).
  if (!ownRoot) made->SetObjId(korvel::pid::Null());
  // This must stay the last step: until it runs, leaving the method in any way deletes the copy
  // and sets the caller's pointer back to null.
  dropOnFault.Dismiss();
}
