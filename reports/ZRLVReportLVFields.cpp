// The LV report's fields of the LV as a whole: project, addresses and names,
// flags and evaluation settings, the totals of the root item, the surcharge
// and overhead figures of the cost structure, and two commands. They answer
// in every band without fields of its own, so a report prints them in its
// header.

#include <exception>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRBauLeistungItem.h"
#include "evaluation/ZRLVExKAS.h"
#include "fields/ZRLVInterface.h"
#include "breakdown/ZRGLD.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRProjektDB.h"
#include "platform/ZRStructure.h"
#include "reports/ZRLVReportAdresse.h"
#include "reports/ZRLVReportFormat.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRReportHeaderFields.h"
#include "support/ZRException.h"

using namespace lvreport_fmt;

namespace {

// Returns null for a null LV, for an LV that reports no item tree, and for a tree without a root.
// The total and surcharge fields depend on this: they test the root and print an empty text
// instead of failing. IsLVItemTree is asked before the tree is fetched.
ZRLVLeistungsItem* LvLevelRoot(ZRLV* lv) {
  ZRLVItemTree* tree = lv && lv->IsLVItemTree() ? lv->GetLVItemTree() : nullptr;
  return tree ? tree->GetRootItem() : nullptr;
}

// Expects a non-null LV, which GetLVLevelField ensures before any field group runs. Missing basic
// data gives an empty number, not 1, so each field decides for itself what a missing factor means.
ZRNumber LvLevelFactor(ZRLV* lv) {
  ZRLVGrunddaten* basics = lv->GetLVGrunddaten();
  return basics ? basics->GetFaktor() : ZRNumber();
}

// The value times the factor, unchanged when the factor is empty.
ZRNumber LvLevelTimesFactor(const ZRNumber& value, const ZRNumber& factor) {
  // An empty value stays empty and does not become 0. With both present, 200 times a factor of
  // 0.95 gives 190.
  if (factor.IsEmpty() || value.IsEmpty()) return value;
  return ZRNumber(value.ToDouble() * factor.ToDouble());
}

// Takes its argument by value because Round changes the number in place; the caller's number stays
// unrounded.
ZRNumber LvLevelRound2(ZRNumber value) {
  value.Round(2);
  return value;
}

// The main cost types of the structure in order.
std::vector<ZRKostenart*> LvLevelMainTypes(ZRKostenstruktur* structure) {
  std::vector<ZRKostenart*> out;
  // A null structure counts as zero cost types, so callers get an empty list and need no check of
  // their own.
  const int count = structure ? structure->GetNumHauptkostenarten() : 0;
  for (int i = 0; i < count; ++i) {
    // Null entries are left out, so the loops over this list can dereference each element.
    if (ZRKostenart* main = structure->GetHauptkostenartenAt(i)) out.push_back(main);
  }
  return out;
}

// The sum over the main cost types of the LV's costs times their surcharge
// percentage / 100; empty without a cost structure.
ZRNumber LvLevelSurchargeSum(ZRLV* lv) {
  ZRKostenstruktur* structure = kas_eval::StructureOf(lv);
  if (!structure) return ZRNumber();
  ZRNumber sum;
  for (ZRKostenart* main : LvLevelMainTypes(structure)) {
    // The arguments 1 and 0 are fixed and not taken from the report's parameters, so this sum is
    // the same whatever quantity or total type the report asks for.
    const ZRNumber costs = lv->GetKosten(kas_eval::KeyOf(main), 1, 0);
    const ZRNumber percent = main->GetZuschlag();
    // A cost type without costs or without a percentage adds nothing. One with costs of 1000 and
    // 12.5 percent adds 125.
    if (costs.IsEmpty() || percent.IsEmpty()) continue;
    sum = sum + ZRNumber(costs.ToDouble() * percent.ToDouble() / 100.0);
  }
  return sum;
}

// The label of the LV's quantity for the evaluation-setting texts.
ZRString LvLevelQuantityLabel(ZRLV* lv) {
  const bool order = lv->IsAuftragsLV() != 0;
  // Must be tested before the quantity types: an order LV with the evaluation quantity switched on
  // gets this label whatever its quantity type is.
  if (order && lv->GetEvalQty()) return ZRLVReportInterface::ResourceOrEmpty(23685);
  if (lv->IsMengenTyp(0)) return ZRLVReportInterface::ResourceOrEmpty(4026);
  // Type 1 has one label for order LVs and another for the rest. A type other than 0 or 1 ends in
  // an empty label, and the setting texts then stop after their last dash.
  if (lv->IsMengenTyp(1)) return ZRLVReportInterface::ResourceOrEmpty(order ? 4567 : 4034);
  return ZRString();
}

// "<resource> [ <currency> ] - <resource 23525> - <label>".
ZRString LvLevelCurrencyText(const ZRString& currency, const ZRString& label) {
  return ZRLVReportInterface::ResourceOrEmpty(23528) + " [ " + currency + " ] - " +
         ZRLVReportInterface::ResourceOrEmpty(23525) + " - " + label;
}

}  // namespace

// The free helper functions above fetch their resource texts through this wrapper, while the
// members call LoadResourceOrEmpty directly.
ZRString ZRLVReportInterface::ResourceOrEmpty(unsigned id) { return LoadResourceOrEmpty(id); }

// Offers the id to four groups in turn: texts, settings, totals, surcharges. Each group returns
// true when the id is its own, even if the text stays empty, and false to pass it on; the first
// true ends the search. This method itself returns true in every case, so its result does not tell
// a caller whether the id was known. The text is cleared before the groups run, and several cases
// rely on that by returning without writing it.
bool ZRLVReportInterface::GetLVLevelField(unsigned id, const ZRString& picture, ZRString& text) {
  ZRLV* lv = GetLV();
  text = ZRString();
  if (!lv) {
    // Without an LV every field is empty; the commands do nothing.
    return true;
  }
  if (GetLVTextField(lv, id, picture, text) || GetLVSettingField(lv, id, picture, text) ||
      GetLVTotalField(lv, id, picture, text) || GetLVSurchargeField(lv, id, picture, text))
    return true;
  // A group may have written to the text before answering false, so an id that nobody claimed is
  // reset to empty here.
  text = ZRString();
  return true;
}

// ---- project, addresses and names ---------------------------------------------------------------

bool ZRLVReportInterface::GetLVTextField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text) {
  // Precondition for this and the three other groups: lv is not null. They dereference it without
  // a check.
  switch (id) {
    case 4371:
    case 5817:
    case 5979:
    case 5980:
    case 5981:
    case 5982:
    case 5983:
    case 12548:
    case 5335:
    case 4506:
    case 7174:
    // The result is handed on unchanged, so an id that GetLVHeaderField declines still goes
    // through the remaining groups.
    case 8997: return korvel::reports::GetLVHeaderField(lv, id, picture, text);
    case 5281: text = m_owner ? m_owner->GetFilterString() : ZRString(); return true;
    case 10652: {
      ZRGLD* gld = lv->GetActiveGLD();
      text = gld ? gld->GetName() : ZRString();
      return true;
    }
    case 23271: {
      ZRLVGrunddaten* basics = lv->GetLVGrunddaten();
      // The time schedule's name has priority. Without basic data or without a schedule the LV's
      // filter name is printed instead.
      ZRBO* schedule = basics ? basics->GetTimeSchedulePtr() : nullptr;
      text = schedule ? schedule->GetName() : lv->GetFilterName();
      return true;
    }
    case 23376:
    case 23375: {
      // Kind 0 means that no number applies. Id 23376 skips the tests below and therefore prints
      // the category name every time.
      int kind = 0;
      if (id == 23375) {
        // The first match wins, so the order of the tests matters: an LV that answers yes to both
        // the first and the sixth question prints 1, not 6.
        if (lv->IsAngebotLV()) kind = 1;
        else if (lv->IsAuftragsLV()) kind = 2;
        else if (lv->IsGemeinkostenLV()) kind = 3;
        else if (lv->IsVorwertLV()) kind = 4;
        else if (lv->IsNachUnternehmerLV()) kind = 5;
        else if (lv->IsSFLV()) kind = 6;
        else if (lv->IsSFCompLV()) kind = 7;
      }
      if (kind) {
        text = LvReportInteger(kind);
      } else {
        // Also reached by 23375 when none of the seven kinds fits, so that field prints either a
        // number or a category name.
        ZRBOCategory* category = lv->GetCategory();
        text = category ? category->GetName() : ZRString();
      }
      return true;
    }
    case 31462:
    case 31464: {
      // The cast gives null for a missing object as well as for one of another class; both lead to
      // an empty name.
      auto* database = dynamic_cast<ZRProjektDBBO*>(GetProjektDBBO());
      ZRProjektDBBeteiligteItem* part =
          !database ? nullptr : id == 31462 ? database->GetBauherr() : database->GetAuftraggeber();
      text = part ? part->GetName() : ZRString();
      return true;
    }
    case 31463: case 10708: case 10709: case 10710: case 10711: case 10712: case 11395: case 11396:
    case 11397: case 31496: case 31465: case 10713: case 10714: case 10715: case 10716: case 10717:
    case 11398: case 11399: case 11400: {
      // The ids come in pairs that differ only in the company they read. 10709 is GetPlzStrasse of
      // the Bauherr and 10714 the same for the Auftraggeber. A new id has to be added to the outer
      // case list, to this condition if it belongs to the Bauherr, and to the inner switch.
      const bool owner = id == 31463 || (id >= 10708 && id <= 10712) || (id >= 11395 && id <= 11397) || id == 31496;
      const ZRLVReportAdresse address(owner ? GetBauherrFirma() : GetAuftraggeberFirma());
      switch (id) {
        case 31463: case 31465: text = address.GetName(); break;
        case 10708: case 10713: text = address.GetStrasse(); break;
        case 10709: case 10714: text = address.GetPlzStrasse(); break;
        case 10710: case 10715: text = address.GetPostfach(); break;
        case 10711: case 10716: text = address.GetPlzPostfach(); break;
        case 10712: case 10717: text = address.GetOrt(); break;
        case 11395: case 11398: text = address.GetZusatz1(); break;
        case 11396: case 11399: text = address.GetZusatz2(); break;
        case 11397: case 11400: text = address.GetZusatz3(); break;
        // Only 31496 gets here, because every other id of the outer list has its own case above.
        default: text = address.GetBauherrenNr(); break;
      }
      return true;
    }
    case 9869: text = theCurrencyConversionManager.GetBOKeyVTW(); return true;
    case 7714: {
      if (lv->IsVertragsKalkulationsLV()) {
        std::string kind = LoadResourceOrEmpty(8310);
        // Trims blanks, tabs and line breaks at both ends. For "  abc " first is 2 and last is 4,
        // so three characters from position 2 remain. A text of blanks alone has no first position
        // and gives an empty string, which avoids calling substr with npos.
        const auto first = kind.find_first_not_of(" \t\r\n");
        const auto last = kind.find_last_not_of(" \t\r\n");
        text = first == std::string::npos ? ZRString() : ZRString(kind.substr(first, last - first + 1));
      } else if (lv->IsArbeitsKalkulationsLV()) {
        // Reached only when the LV is not a contract calculation. An LV that is neither kind keeps
        // the empty text.
        text = LoadResourceOrEmpty(lv->IsAuftragsLV() ? 17148 : 17147);
      }
      return true;
    }
    case 3287: {
      ZRStructure* structure = OzStructure();
      if (!structure) {
        // Without a structure there are no level columns to name, so the last column's label
        // stands alone.
        text = LoadResourceOrEmpty(4908);
        return true;
      }
      // Builds a tab-separated column header. With two group levels it reads: label 4907, G1, G2,
      // label 4908.
      std::vector<ZRString> parts{LoadResourceOrEmpty(4907)};
      const int levels = structure->GetNumLevel(ZRStructure::LEVEL_GROUP);
      for (int i = 1; i <= levels; ++i) parts.push_back(ZRString("G" + std::to_string(i)));
      // Only the first label is present, so the structure has no group level and the text stays
      // empty.
      if (parts.size() == 1) return true;
      parts.push_back(LoadResourceOrEmpty(4908));
      for (std::size_t i = 0; i < parts.size(); ++i) {
        // The tab goes before each part but the first, so the line has no trailing tab. The
        // appending relies on the text having been cleared by GetLVLevelField.
        if (i) text += "\t";
        text += parts[i];
      }
      return true;
    }
    default: return false;
  }
}

// ---- flags, settings and commands -----------------------------------------------------------------

bool ZRLVReportInterface::GetLVSettingField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text) {
  const bool order = lv->IsAuftragsLV() != 0;
  switch (id) {
    case 7707: text = LvReportInteger(lv->IsFiltered() ? 1 : 0); return true;
    case 8000: text = LvReportInteger(lv->IsKostenTyp(5)); return true;
    case 10587: {
      ZRLVGrunddaten* basics = lv->GetLVGrunddaten();
      text = LvReportInteger(basics ? basics->IsKostenermittlung() : 0);
      return true;
    }
    case 10651: text = LvReportInteger(lv->GetActiveGLD() ? 1 : 0); return true;
    case 21575: {
      // Only an order LV has a project type of its own; others answer the project's flag.
      ZRProjekt* project = lv->GetProject();
      text = LvReportInteger(order ? lv->GetProjektTyp() : project ? project->GetTypeFlag() : 0);
      return true;
    }
    case 9817: text = LvReportFlag(lv->GetMengenTyp() == 0); return true;
    case 8229:
    case 21934: {
      // The flag is set under the same condition under which 3287 lists level columns: a structure
      // with at least one group level.
      ZRStructure* structure = OzStructure();
      text = LvReportFlag(structure && structure->GetNumLevel(ZRStructure::LEVEL_GROUP) > 0);
      return true;
    }
    // An LV that is not an order prints an empty text and not 0, so a report can tell "does not
    // apply" from "switched off".
    case 23686: text = order ? LvReportFlag(lv->GetEvalQty() != 0) : ZRString(); return true;
    // This and the next five cases print the stored settings as they are; 23787, 23794 and 23795
    // turn three of them into readable texts.
    case 23667: text = LvReportNumber(ZRNumber(lv->GetEvalBoQVal()), picture); return true;
    case 23668: text = LvReportNumber(ZRNumber(lv->GetEvalCTKVal()), picture); return true;
    case 23669: text = LvReportNumber(ZRNumber(lv->GetEvalCTKCatVal()), picture); return true;
    case 23670: text = LvReportNumber(ZRNumber(lv->GetEvalProcessVal()), picture); return true;
    case 23671: text = lv->GetEvalCTKCatCurrency(); return true;
    case 23672: text = lv->GetEvalBoQCurrency(); return true;
    case 23787: {
      int value = lv->GetEvalBoQVal();
      // For this kind of LV each setting from 1 upwards is shown as the currency text. A stored 1
      // becomes 3 here and prints the currency, while a stored 0 keeps its own text.
      if (lv->IsGemeinkostenLV() && value >= 1) value = 3;
      const ZRString label = LvLevelQuantityLabel(lv);
      switch (value) {
        case 0: text = LoadResourceOrEmpty(23525) + " - " + label; break;
        case 1: text = LoadResourceOrEmpty(23526) + " - " + label; break;
        case 2: text = LoadResourceOrEmpty(23527) + " - " + label; break;
        case 3: text = LvLevelCurrencyText(lv->GetEvalBoQCurrency(), label); break;
        default: break;
      }
      return true;
    }
    case 23794: {
      const int value = lv->GetEvalCTKVal();
      // The range test guards the array access below. Values outside 0 to 2 leave the text empty.
      if (value >= 0 && value <= 2) {
        static const unsigned ids[] = {23525, 23529, 23530};
        text = LoadResourceOrEmpty(ids[value]) + " - " + LvLevelQuantityLabel(lv);
      }
      return true;
    }
    case 23795: {
      const int value = lv->GetEvalCTKCatVal();
      const ZRString label = LvLevelQuantityLabel(lv);
      // Values other than 0 and 1 match neither test and leave the text empty.
      if (value == 0) text = LoadResourceOrEmpty(23525) + " - " + label;
      if (value == 1) text = LvLevelCurrencyText(lv->GetEvalCTKCatCurrency(), label);
      return true;
    }
    case 11359: {
      const ZRPtrArray<ZRParameterWithRTTI*>* parameters = m_currentParameters;
      // The factor needs two parameters, each with at least one value. If something is missing the
      // field counts as handled and prints nothing.
      if (!parameters || parameters->GetSize() < 2) return true;
      const ZRParameterWithRTTI* from = parameters->GetAt(0);
      const ZRParameterWithRTTI* to = parameters->GetAt(1);
      if (!from || !to || from->GetValues().empty() || to->GetValues().empty()) return true;
      // The order matters: the first parameter is the currency converted from, the second the one
      // converted to. Further values of either parameter are ignored.
      text = LvReportNumberText(
          theCurrencyConversionManager.GetUmrechnungsfaktor(from->GetValues()[0], to->GetValues()[0]), picture);
      return true;
    }
    // Commands: recalculate only; nothing is saved from a report.
    case 23145:
      // Both calls are made, differing only in the first argument. The command leaves the text
      // empty, so it prints nothing where a report places it.
      lv->CalcKosten(1, 1, nullptr);
      lv->CalcKosten(0, 1, nullptr);
      return true;
    case 23147: lv->MustRecalc(lv, 0, nullptr); return true;
    default: return false;
  }
}

// ---- basic data and totals of the root ------------------------------------------------------------

bool ZRLVReportInterface::GetLVTotalField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text) {
  // These values are fetched before the switch, so they are read even for an id that this group
  // then declines. Root and basic data may be null; the cases cover that with the lambdas or a
  // test of their own.
  ZRLVLeistungsItem* root = LvLevelRoot(lv);
  ZRLVGrunddaten* basics = lv->GetLVGrunddaten();
  const ZRNumber factor = LvLevelFactor(lv);
  const unsigned char q = GetParamMengenTyp();
  // The LV's own quantity type, as opposed to q, which the report passes as a parameter. Fields
  // 7909 and 14026 use this one and so do not follow the report's choice.
  const unsigned char lvTyp = lv->GetMengenTyp();
  const int k = GetParamSummenTyp();
  const bool order = lv->IsAuftragsLV() != 0;
  // Writes the text and returns true, which lets each case finish with a single return statement.
  auto number = [&](const ZRNumber& v) {
    text = LvReportNumber(v, picture);
    return true;
  };
  auto currency = [&](const ZRCurrencyNumber& v) {
    text = LvReportCurrency(ZRFormulaCurrencyNumber(v), picture);
    return true;
  };
  // Calls the getter only if there is a root and otherwise yields an empty number. The explicit
  // ZRNumber gives both branches the same type, whatever the getter returns.
  auto rootNumber = [&](auto get) { return root ? ZRNumber(get(root)) : ZRNumber(); };
  auto rootCurrency = [&](auto get) { return root ? get(root) : ZRCurrencyNumber(); };
  // The value of the root's contract-currency total converted to the calculation currency.
  auto kaw = [&](int category) {
    // Only the quantity type comes from the report. The callers fix the category at 1 or 2, so the
    // fields built on this ignore the report's total type.
    return root ? theCurrencyConversionManager.ConvertToKAW(root->GetGesamtPreisVTW(category, q)).GetValue()
                : ZRNumber();
  };
  switch (id) {
    case 5015: return number(factor);
    case 6951: return number(basics ? basics->GetMehrwertsteuer() : ZRNumber());
    case 13877: return number(basics ? basics->GetProzGeschk() : ZRNumber());
    case 5380: return number(rootNumber([&](auto* r) { return r->GetEinheitsPreis(k, q); }));
    case 5381: return number(rootNumber([&](auto* r) { return r->GetGesamtPreis(k, q); }));
    // The same price as 5381, but with quantity type 4 fixed instead of the report's; 10725 is the
    // matching variant of 9640.
    case 7633: return number(rootNumber([&](auto* r) { return r->GetGesamtPreis(k, 4); }));
    case 7903: return number(LvLevelTimesFactor(rootNumber([&](auto* r) { return r->GetGesamtPreis(k, q); }), factor));
    case 7909: {
      ZRNumber base;
      // Offer and order LVs start from the total price, the two kinds below from the EKT sum. Any
      // other kind leaves the base empty.
      if (lv->IsAngebotLV() || order) {
        base = rootNumber([&](auto* r) { return r->GetGesamtPreis(1, lvTyp); });
      } else if (lv->IsVorwertLV() || lv->IsGemeinkostenLV()) {
        base = rootNumber([&](auto* r) { return r->GetEKTSum(1, lvTyp); });
      }
      return number(LvReportTimes(base, factor));
    }
    case 14026: {
      // The root is dereferenced directly below, without the lambdas, so a missing one has to be
      // handled first.
      if (!root) return number(ZRNumber());
      ZRCurrencyNumber base;
      // The price is read in the contract currency already, while the EKT sum in the other branch
      // is a plain number and has to be converted first.
      if (lv->IsAngebotLV() || order) {
        base = root->GetGesamtPreisVTW(1, lvTyp);
      } else if (lv->IsVorwertLV() || lv->IsGemeinkostenLV()) {
        base = theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(ZRNumber(root->GetEKTSum(1, lvTyp)), ZRString()));
      }
      ZRNumber others;
      if (order) {
        const ZRCurrencyNumber converted = theCurrencyConversionManager.ConvertToVTW(
            ZRCurrencyNumber(lv->GetGesamtpreisSonstigeRechnungen(256, lvTyp), ZRString()));
        base = theCurrencyConversionManager.AddInVTW(base, converted, 0);
        others = converted.GetValue();
      }
      ZRNumber value = base.GetValue();
      if (!value.IsEmpty()) value = ZRNumber(value.ToDouble() * (factor.IsEmpty() ? 1.0 : factor.ToDouble()));
      return number(value + others);
    }
    case 9640: return currency(rootCurrency([&](auto* r) { return r->GetGesamtPreisVTW(k, q); }));
    case 10724:
      return currency(root ? theCurrencyConversionManager.RoundEPPreis(root->GetEinheitsPreisVTW(k, q))
                           : ZRCurrencyNumber());
    case 10725: return currency(rootCurrency([&](auto* r) { return r->GetGesamtPreisVTW(k, 4); }));
    case 10727:
    case 11234: {
      ZRCurrencyNumber value = rootCurrency([&](auto* r) { return r->GetGesamtPreisVTW(k, q); });
      // 10727 gives the total after the factor, 11234 only the change it makes. With a total of
      // 1000 and a factor of 0.95 they print 950 and -50.
      const ZRNumber by = id == 10727 ? factor : factor.IsEmpty() ? ZRNumber() : ZRNumber(factor.ToDouble() - 1.0);
      if (!by.IsEmpty() && !value.IsEmpty())
        value = ZRCurrencyNumber(ZRNumber(value.GetValue().ToDouble() * by.ToDouble()), value.GetCurrency());
      return currency(value);
    }
    // An empty factor is replaced by 1, so the converted total is printed unchanged.
    case 5428: return number(LvReportTimes(kaw(1), factor.IsEmpty() ? ZRNumber(1) : factor));
    case 5429: return number(kaw(1) - rootNumber([&](auto* r) { return r->GetAbweichungAAF(0, 0); }) - kaw(2));
    case 20736: return number(kaw(2));
    case 20735: {
      // A missing factor counts as 1, which makes the first part 0. With a sum of 10000 and a
      // factor of 0.97 the part is -300, and the root's deviation is then added to it.
      const double f = factor.IsEmpty() ? 1.0 : factor.ToDouble();
      const ZRNumber sum = lv->GetAnSummeMitBedarfPos();
      const ZRNumber part = sum.IsEmpty() ? ZRNumber() : ZRNumber(sum.ToDouble() * (f - 1.0));
      return number(part + rootNumber([&](auto* r) { return r->GetAbweichungAAF(0, 0); }));
    }
    case 20737: {
      // Starts from the figure of 5429 and takes off one cost block after another. The value is
      // rounded to two places after each step; rounding once at the end could change the last
      // digit.
      ZRNumber value =
          LvLevelRound2(kaw(1) - rootNumber([&](auto* r) { return r->GetAbweichungAAF(0, 0); }) - kaw(2));
      // Only with a cost structure are the surcharges and the EKT total subtracted. The two
      // subtractions after it, the figures of 5449 and 5450, are made in either case.
      if (kas_eval::StructureOf(lv))
        value = LvLevelRound2(value - (LvLevelSurchargeSum(lv) + rootNumber([&](auto* r) { return r->GetEKTGesamtSum(k, q); })));
      value = LvLevelRound2(value - rootNumber([&](auto* r) { return r->GetEKTGesamtSum(16, 0); }));
      value = LvLevelRound2(value - rootNumber([&](auto* r) { return r->GetEKTGesamtSum(32, 0); }));
      return number(value);
    }
    case 21885:
      return number(rootNumber([&](auto* r) { return r->GetGesamtPreis(k, 1); }) -
                    rootNumber([&](auto* r) { return r->GetGesamtPreis(k, 0); }));
    case 20743:
      return number(rootNumber([&](auto* r) { return r->GetGesamtPreis(1, 0); }) -
                    rootNumber([&](auto* r) { return r->GetEKTGesamtSum(1, 0); }));
    case 4140: return number(rootNumber([&](auto* r) { return r->GetEKTSum(1, q); }));
    case 7120: return number(rootNumber([&](auto* r) { return r->GetEKTGesamtSum(k, q); }));
    case 23148: return number(rootNumber([&](auto* r) { return r->GetEKTGesamtSum(k, 0); }));
    // The figure of 7120 less that of 23148: what the report's quantity type adds compared with
    // quantity type 0.
    case 23150:
      return number(rootNumber([&](auto* r) { return r->GetEKTGesamtSum(k, q); }) -
                    rootNumber([&](auto* r) { return r->GetEKTGesamtSum(k, 0); }));
    case 5449: return number(rootNumber([&](auto* r) { return r->GetEKTGesamtSum(16, 0); }));
    case 5450: return number(rootNumber([&](auto* r) { return r->GetEKTGesamtSum(32, 0); }));
    case 23825: return number(rootNumber([&](auto* r) { return r->GetGKTSum(k, q); }));
    // This field and the next exist for order LVs only; others print an empty text.
    case 2762: return number(order ? rootNumber([&](auto* r) { return r->GetGKTDiffSum(1, q); }) : ZRNumber());
    case 21493: return number(order ? rootNumber([&](auto* r) { return r->GetEKTDiffVAMSum(1, q); }) : ZRNumber());
    case 5011: return number(root ? root->GetGesamtStundenProEinheit() : ZRNumber());
    case 10646: return number(root ? root->GetMehrMinder(q) : ZRNumber());
    case 10707: return number(root ? root->GetMindestrechnungswert() : ZRNumber());
    case 4142:
    case 7350:
    case 13879:
    case 13880:
    case 13878: {
      // Maps the field to the row kind: 4142 to 6, 7350 to 5, 13880 to 8. Both 13879 and 13878 use
      // row 7, the first for its costs and the second for its percentage.
      const int kind = id == 4142 ? 6 : id == 7350 ? 5 : id == 13880 ? 8 : 7;
      const ZRBauLeistungItem row(nullptr, lv, kind);
      if (id == 13878) return number(row.GetProzent());
      // Quantity type 5 selects one cost figure of the row, and every other type the second.
      return number(q == 5 ? row.GetLeKosten() : row.GetVaKosten());
    }
    default: return false;
  }
}

// ---- surcharge and overhead figures; the item against its org item ---------------------------------

bool ZRLVReportInterface::GetLVSurchargeField(ZRLV* lv, unsigned id, const ZRString& picture, ZRString& text) {
  // Works in two stages: first the figures from the cost structure, then, for ids the first switch
  // does not know, the comparison of the root with its org item.
  ZRLVLeistungsItem* root = LvLevelRoot(lv);
  const unsigned char q = GetParamMengenTyp();
  const int k = GetParamSummenTyp();
  ZRKostenstruktur* structure = kas_eval::StructureOf(lv);
  auto number = [&](const ZRNumber& v) {
    text = LvReportNumber(v, picture);
    return true;
  };
  const ZRNumber ekt = root ? ZRNumber(root->GetEKTGesamtSum(k, q)) : ZRNumber();
  // The three percentages of 20666 to 20674 are read from the first main cost type alone, not
  // summed or averaged over all of them.
  ZRKostenart* first = structure ? structure->GetHauptkostenartenAt(0) : nullptr;
  switch (id) {
    case 5441: return number(LvLevelSurchargeSum(lv));
    // Without a cost structure there are no surcharges, and the EKT total alone is printed. With
    // one, this is the base s of the shares below.
    case 20730: return number(structure ? LvLevelSurchargeSum(lv) + ekt : ekt);
    case 20666:
    case 20667:
    case 20668:
    case 20669:
    case 20670:
    case 20671: {
      if (!structure) return number(ZRNumber());
      // Example for the whole group: s is 2000, the percentages are 8, 3 and 2, and ekt is 1600.
      // The shares are 160, 60 and 40, rest is 2000 less 260, that is 1740, and the remainder over
      // ekt is 140. 20671 prints it as 7 percent of s.
      const ZRNumber s = LvLevelSurchargeSum(lv) + ekt;
      const ZRNumber gk = first ? first->GetGKProz() : ZRNumber();
      const ZRNumber erg = first ? first->GetErgProz() : ZRNumber();
      const ZRNumber wag = first ? first->GetWagProz() : ZRNumber();
      const ZRNumber p = gk + erg + wag;
      auto share = [&](const ZRNumber& percent) {
        // An empty base or percentage gives an empty share, not 0.
        return s.IsEmpty() || percent.IsEmpty() ? ZRNumber() : ZRNumber(s.ToDouble() / 100.0 * percent.ToDouble());
      };
      const ZRNumber rest = s - share(p);
      switch (id) {
        case 20666: return number(share(gk));
        case 20667: return number(share(wag));
        case 20668: return number(share(erg));
        case 20670: return number(rest);
        case 20669: return number(rest - ekt);
        // Only 20671 arrives here, since the outer case list admits no other id.
        default: {
          // A zero base gives no percentage.
          ZRNumber value;
          // An exception from the number arithmetic ends in an empty field and does not interrupt
          // the report.
          try {
            const ZRNumber remainder = rest - ekt;
            if (!remainder.IsEmpty() && !s.IsEmpty() && s.ToDouble() != 0.0)
              value = ZRNumber(remainder.ToDouble() / s.ToDouble() * 100.0);
          } catch (const std::exception&) {
            value = ZRNumber();
          }
          return number(value);
        }
      }
    }
    case 20672: return number(first ? first->GetGKProz() : ZRNumber());
    case 20673: return number(first ? first->GetErgProz() : ZRNumber());
    case 20674: return number(first ? first->GetWagProz() : ZRNumber());
    case 20738: {
      if (!structure) return number(ZRNumber());
      ZRNumber sum;
      for (ZRKostenart* main : LvLevelMainTypes(structure)) {
        // Only cost types counted in hours enter the sum, because it is divided by hours below.
        if (!main->IsStundenkostenart()) continue;
        const ZRNumber costs = lv->GetKosten(kas_eval::KeyOf(main), 1, 0);
        if (costs.IsEmpty()) continue;
        const ZRNumber percent = main->GetZuschlag();
        // An empty surcharge counts as 0 and the costs still enter, unlike in LvLevelSurchargeSum,
        // which skips such a type. Costs of 4000 with 25 percent add 5000; over 100 hours that
        // alone gives 50 per hour.
        sum = sum + ZRNumber(costs.ToDouble() * (1.0 + (percent.IsEmpty() ? 0.0 : percent.ToDouble() / 100.0)));
      }
      const ZRNumber hours = root ? root->GetGesamtStundenProEinheit() : ZRNumber();
      ZRNumber value;
      try {
        // With no hours or zero hours the value stays empty, which avoids a division by zero.
        if (!sum.IsEmpty() && !hours.IsEmpty() && hours.ToDouble() != 0.0)
          value = ZRNumber(sum.ToDouble() / hours.ToDouble());
      } catch (const std::exception&) {
        value = ZRNumber();
      }
      return number(value);
    }
    // Not an end: the id goes on to the org item comparison below.
    default: break;
  }
  // The root against its org item O.
  ZRLVLeistungsItem* org = root ? root->GetOrgLeistItem() : nullptr;
  // Tells whether a number can serve as divisor: neither empty nor zero.
  auto valid = [](const ZRNumber& v) { return !v.IsEmpty() && v.ToDouble() != 0.0; };
  // The deviation as a percentage of the other value: 110 against 100 gives 10, and 90 against 100
  // gives -10. An unusable divisor or an empty difference gives an empty result.
  auto percent = [&](const ZRNumber& own, const ZRNumber& other) {
    if (!valid(other)) return ZRNumber();
    const ZRNumber diff = own - other;
    return diff.IsEmpty() ? ZRNumber() : ZRNumber(diff.ToDouble() / other.ToDouble() * 100.0);
  };
  const ZRNumber hours = root ? root->GetGesamtStundenProEinheit() : ZRNumber();
  const ZRNumber orgHours = org ? org->GetGesamtStundenProEinheit() : ZRNumber();
  // Both totals use the fixed arguments 1 and 0, so the comparison does not change with the
  // report's parameters.
  const ZRNumber total = root ? ZRNumber(root->GetEKTGesamtSum(1, 0)) : ZRNumber();
  const ZRNumber orgTotal = org ? ZRNumber(org->GetEKTGesamtSum(1, 0)) : ZRNumber();
  switch (id) {
    case 20656: return number(orgHours);
    case 20657: return number(hours - orgHours);
    case 20658: return number(org ? percent(hours, orgHours) : ZRNumber());
    case 20662: return number(orgTotal);
    case 20663: return number(total - orgTotal);
    case 20664: return number(org ? percent(total, orgTotal) : ZRNumber());
    // The last group declines the id, after which GetLVLevelField clears the text.
    default: return false;
  }
}
