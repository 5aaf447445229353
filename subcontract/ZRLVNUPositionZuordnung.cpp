// ZRLVNUPosition::CreateZuordnung: a subcontractor position takes over what
// it needs from one source object of another LV of the project and is linked
// to it.

#include <algorithm>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "evaluation/ZRLVExNF.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLV.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRTextConverter.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace {

// Null except while CreateZuordnung runs. The scope below resets it to null rather than to an
// earlier value, so scopes must not be nested: the inner one would clear the outer one's LV.
ZRLVNachUnternehmer* g_creatingNuLv = nullptr;

// Sets the process-wide creating LV for one call and clears it on every path.
class CreatingNuLvScope {
 public:
  explicit CreatingNuLvScope(ZRLVNachUnternehmer* lv) { g_creatingNuLv = lv; }
  ~CreatingNuLvScope() { g_creatingNuLv = nullptr; }
  // A copy's destructor would clear the pointer while the first scope is still running, so copying
  // is ruled out.
  CreatingNuLvScope(const CreatingNuLvScope&) = delete;
  CreatingNuLvScope& operator=(const CreatingNuLvScope&) = delete;
};

bool NuZuoSet(const ZRNumber& n) { return !n.IsEmpty(); }
// Serves as the guard before a division: an amount is split per unit only by a quantity that
// passes this test.
bool NuZuoSetNonZero(const ZRNumber& n) { return !n.IsEmpty() && n != ZRNumber(0); }

// An amount in the calculation currency.
ZRCurrencyNumber NuZuoKaw(const ZRNumber& value, ZRWaehrung* currency) {
  return theCurrencyConversionManager.ConvertToKAW(value, currency);
}

// "OZ\tquantity\tunit\r\n" of a source position.
ZRString NuZuoBlock(ZRLVLeistungsItem* item) {
  ZRString block = item->GetOrdnungsZahl();
  block += "\t";
  block += item->GetMenge(0).GetText(2, 2, 0, -1);
  block += "\t";
  // Without a unit the third column stays empty, but both tabs and the line end are still written,
  // so the block keeps its shape.
  if (ZRUnit* unit = item->GetEinheit()) block += unit->GetUnit();
  block += "\r\n";
  return block;
}

// The line between two blocks of a combined long text.
ZRString NuZuoSeparator() {
  ZRString sep = "\r\n";
  for (int i = 0; i < 10; ++i) sep += "***     ";
  sep += "\r\n";
  return sep;
}

// The supplier and material fields of a service item, in the order the
// material specials take them.
void NuZuoCopyMaterial(ZRLVLeistungsItem* to, ZRLVLeistungsItem* from) {
  to->SetLieferantenNr(from->GetLieferantenNr());
  to->SetLieferantenName(from->GetLieferantenName());
  to->SetLieferantenArtNr(from->GetLieferantenArtNr());
  to->SetDINText(from->GetDINText());
  to->SetSapWG(from->GetSapWG());
  to->SetSapMatNr(from->GetSapMatNr());
  to->SetBukrWerkLgort(from->GetBukrWerkLgort());
  to->SetEANNr(from->GetEANNr());
  to->SetAbgleich(from->GetAbgleich());
  to->SetAktDatum(from->GetAktDatum());
  // The general material number and goods group are filled from the SAP fields too, so any number
  // set on the target earlier gives way to the SAP one, even an empty one.
  to->SetMatNr(from->GetSapMatNr());
  to->SetWarenGrp(from->GetSapWG());
}

// Quantities scaled by a cost-estimate line's factor: 'F' multiplies, 'L'
// divides (never by an empty or zero factor).
void NuZuoScale(ZRNumber& value, const ZRNumber& factor, unsigned char type) {
  // An empty value stays empty and is not turned into 0. With value 12 and factor 3, type 'F'
  // gives 36 and type 'L' gives 4; any other type leaves 12.
  if (value.IsEmpty() || factor.IsEmpty()) return;
  if (type == 'F')
    value = value * factor;
  else if (type == 'L' && factor != ZRNumber(0))
    value = value / factor;
}

}  // namespace

ZRLVNachUnternehmer* ZRLVNUPosition::GetCreatingNuLv() { return g_creatingNuLv; }

// The source's kind decides what is copied, while the reference decides which item the link names.
// A source of none of the four kinds copies nothing itself, yet the link is still made. Returns 1
// once linked; a 0 can also come from CreateNuPosExt, after the fields of the position have been
// filled.
int ZRLVNUPosition::CreateZuordnung(ZRModelObject* source, ZRLV* sourceLV, ZRLVNachUnternehmer* nuLV,
                                    ZRModelObject* reference, int posTexts, int kostenartText, int sonderfallMenge,
                                    int childTexts) {
  // Refused before anything changes: no LV to link in, no subcontractor LV,
  // or a subcontractor LV as source.
  if (!sourceLV || !nuLV || sourceLV->IsNachUnternehmerLV()) return 0;
  // The extension the position names cannot be read: the link would need a second one.
  if (!GetNuPosExt() && m_nuPosExtUnresolved) {
    ZRLVNuPosItemExt::TellRefused(*this);
    return 0;
  }
  // From here on GetCreatingNuLv answers with nuLV for code called below. The scope ends the
  // setting on the later returns and on an exception alike.
  CreatingNuLvScope scope(nuLV);

  ZRKostenart* costType = nullptr;
  ZRLVItem* vorwertItem = nullptr;
  // Pairs of a flag number and the character it is set to, applied only when the source is a
  // service item. Flag 18 is not in the table because it is reset only for an order LV.
  static const int kResetFlags[][2] = {{0, 'N'}, {1, 'N'}, {2, 'N'},  {5, ' '},  {6, ' '},  {4, 'N'},
                                       {7, ' '}, {3, ' '}, {9, ' '},  {10, '0'}, {12, '0'}, {8, ' '},
                                       {11, ' '}, {20, ' '}, {22, ' '}, {26, '0'}};

  if (auto* s = dynamic_cast<ZRLVLeistungsItem*>(source)) {
    // Only a service item stands in for a missing reference. For the other sources a null
    // reference leaves the link without a source item.
    if (!reference) reference = s;
    ZRLV* working = s->GetLv(0);
    const MengenTyp qt = working ? working->GetMengenTyp() : 0;
    SetKurzText(s->GetKurzText());
    const ZRString lang = s->GetLangTextCompressed();
    if (!lang.empty()) SetLangTextAsCompressed(lang);
    const ZRString info = s->GetInfoTextCompressed();
    if (!info.empty()) SetInfoTextAsCompressed(info);
    if (ZRUnit* unit = s->GetEinheit()) SetEinheit(unit);
    // A position hands over its own quantities as they are. An internal position gives its total
    // quantities, wrapped as formula numbers, and also its ordinal number, which is not copied
    // from a position.
    if (s->IsLVItemPosition()) {
      SetLVMenge(s->GetLVMenge(), 0);
      SetVAMenge(s->GetVAMenge(), 0);
    } else if (s->IsLVItemInternPosition()) {
      SetLVMenge(ZRFormulaNumber(s->GetGesamtLVMenge()), 0);
      SetVAMenge(ZRFormulaNumber(s->GetGesamtVAMenge()), 0);
      SetOrdnungsZahl(s->GetOrdnungsZahl());
    }
    for (const auto& f : kResetFlags) SetFlag(f[0], f[1]);
    const bool orderLv = working && working->IsAuftragsLV();
    if (orderLv) {
      SetErloesPos(nullptr);
      SetFlag(18, 'N');
    }
    const ZRExtendedNumber ekt = s->GetEKTSum(1, qt);
    if (!ekt.IsEmpty()) SetNuEigenKalkulation(ZRFormulaCurrencyNumber(NuZuoKaw(ekt, nuLV->GetActWaehrung())));
    if (orderLv) {
      ZRNumber gdv, cost;
      // Only gdv is read afterwards. The own calculation remains the one set from GetEKTSum above.
      nuLV->KalkNuGdvAndEigenkalkForPos(s, working, gdv, cost, this);
      if (NuZuoSet(gdv)) SetNuGdV(NuZuoKaw(gdv, nuLV->GetActWaehrung()), 0);
      if (auto* pos = dynamic_cast<ZRLVPosItem*>(s)) {
        const ZRNumber ep = pos->GetEinheitsPreisInclAAF(1, qt);
        if (NuZuoSet(ep)) SetNuGdVEPAG(NuZuoKaw(ep, nuLV->GetActWaehrung()));
      }
    }
    if (theConfiguration.WithMaterialSpecials()) NuZuoCopyMaterial(this, s);
  } else if (auto* v = dynamic_cast<ZRvorwertItem*>(source)) {
    SetKurzText(v->GetBezeichnung());
    // The item behind the source is remembered even when it has no texts, because the link records
    // it further down as the Vorwert source.
    if (ZRLVLeistungsItem* vi = v->GetItemPtr()) {
      const ZRString lang = vi->GetLangTextCompressed();
      if (!lang.empty()) SetLangTextAsCompressed(lang);
      const ZRString info = vi->GetInfoTextCompressed();
      if (!info.empty()) SetInfoTextAsCompressed(info);
      vorwertItem = vi;
    }
    if (auto* r = dynamic_cast<ZRLVLeistungsItem*>(reference)) {
      // The unit is taken over even when the reference has none, whereas an empty number leaves
      // what the position already holds.
      SetEinheit(r->GetEinheit());
      if (!r->GetMatNr().empty()) SetMatNr(r->GetMatNr());
      if (!r->GetMaterialNummerAlt().empty()) SetMaterialNummerAlt(r->GetMaterialNummerAlt());
      if (!r->GetInternNummer().empty()) SetInternNummer(r->GetInternNummer());
    }
    SetLVMenge(ZRFormulaNumber(v->GetMenge()), 0);
    SetVAMenge(ZRFormulaNumber(v->GetLvVaMenge()), 0);
    SetOrdnungsZahl(v->GetOrdnungsZahl());
    ZRNumber ekt = v->GetEkt();
    // Turns the total into a price per unit: 500 at quantity 20 becomes 25. With an empty or zero
    // quantity the total is taken over undivided.
    if (NuZuoSetNonZero(v->GetMenge()) && NuZuoSet(ekt)) ekt = ekt / v->GetMenge();
    if (NuZuoSet(ekt)) SetNuEigenKalkulation(ZRFormulaCurrencyNumber(NuZuoKaw(ekt, nullptr)));
  } else if (auto* k = dynamic_cast<ZRLVKostenAnsatzItem*>(source)) {
    costType = k->GetKostenArt();
    SetKurzText(k->GetKurzBez().empty() ? k->GetBezeichnung() : k->GetKurzBez());
    const ZRNumber f = ZRNumber(k->GetFaktor());
    const unsigned char t = k->GetFaktorType();
    ZRNumber lvq = k->GetAnteiligeMengeNU(0, 3);
    ZRNumber vaq = k->GetAnteiligeMengeNU(1, 3);
    NuZuoScale(lvq, f, t);
    NuZuoScale(vaq, f, t);
    SetLVMenge(ZRFormulaNumber(lvq), 0);
    SetVAMenge(ZRFormulaNumber(vaq), 0);
    if (costType) SetOrdnungsZahl(costType->GetKas());
    if (ZRUnit* unit = k->GetEinheit()) SetEinheit(unit);
    // The divisor is the quantity after the line's factor. Quantity 10 with factor 2 of type 'F'
    // gives 20, so a value of 100 becomes 5 per unit; with type 'L' the divisor is 5 and the
    // result 20.
    ZRNumber m = ZRNumber(k->GetMenge());
    if (NuZuoSetNonZero(f)) NuZuoScale(m, f, t);
    ZRNumber w = ZRNumber(k->GetWert());
    if (NuZuoSet(w) && NuZuoSetNonZero(m)) w = w / m;
    if (NuZuoSet(w)) SetNuEigenKalkulation(ZRFormulaCurrencyNumber(NuZuoKaw(w, nuLV->GetActWaehrung())));
    if (sourceLV->IsAuftragsLV()) {
      ZRNumber g = k->GetGrenzwertDerVergabe().GetValue();
      if (NuZuoSetNonZero(g) && NuZuoSetNonZero(m)) g = g / m;
      // The limit is divided by the same m as the value above, but it is only labelled with the
      // calculation currency's key and not converted.
      if (NuZuoSet(g)) SetNuGdV(ZRCurrencyNumber(g, theCurrencyConversionManager.GetBOKeyKAW()), 0);
    }
    if (ZRLVLeistungsItem* p = k->GetPosition())
      if (theConfiguration.WithMaterialSpecials()) NuZuoCopyMaterial(this, p);
  } else if (auto* e = dynamic_cast<ZRKasVFAuswItem*>(source)) {
    costType = e->GetKostenart();
    if (costType) {
      SetKurzText(ConvertKurzText(costType->GetKurzBez(), nuLV));
      ZRString lt;
      if (kostenartText) {
        lt = costType->GetAbgleichItem();
        // If posTexts is set as well, the combined text below replaces this one. It begins with
        // lt, so the cost type's text is not lost.
        SetLangTextAsUncompressed(ConvertLangText(lt, nuLV));
      }
      if (posTexts) {
        ZRString text;
        if (kostenartText && !lt.empty()) text = lt;
        ZRPtrArray<ZRLVLeistungsItem*> found;
        sourceLV->GetAllLeistungsItemForKASMenge(costType, found, 1, 0);
        // Empty slots are dropped before sorting because the comparison calls both items without a
        // null test.
        std::vector<ZRLVLeistungsItem*> items;
        for (int i = 0; i < found.GetSize(); ++i)
          if (found[i]) items.push_back(found[i]);
        std::stable_sort(items.begin(), items.end(), [](ZRLVLeistungsItem* a, ZRLVLeistungsItem* b) {
          const ZRString oa = a->GetOrdnungsZahl(), ob = b->GetOrdnungsZahl();
          if (oa != ob) return oa < ob;
          // Items with the same ordinal number follow their place in the tree, so the combined
          // text does not depend on the order in which the search found them.
          return korvel::rawtree::IndexOf(a) < korvel::rawtree::IndexOf(b);
        });
        ZRRTFToStringConv conv;
        conv.Init();
        for (ZRLVLeistungsItem* p : items) {
          if (!text.empty()) text = conv.CombineText(text, NuZuoSeparator());
          text = conv.CombineText(text, NuZuoBlock(p));
          ZRString pl;
          text = conv.CombineText(text, p->GetLangTextUncompressedANSI(pl));
        }
        SetLangTextAsUncompressed(ConvertLangText(text, nuLV));
      }
      if (ZRUnit* unit = costType->GetEinh()) SetEinheit(unit);
      SetMatNr(costType->GetMatNr());
      SetOrdnungsZahl(costType->GetKas());
    }
    if (sonderfallMenge) {
      SetFlag(0, 'A');
      SetLVMenge(ZRFormulaNumber(e->GetMengeSonderfall()), 0);
      SetVAMenge(ZRFormulaNumber(e->GetMengeSonderfall()), 0);
    } else {
      SetLVMenge(ZRFormulaNumber(e->GetLvMengeOEK()), 0);
      SetVAMenge(ZRFormulaNumber(e->GetVaMengeOEK()), 0);
    }
    // This amount is already per unit, so unlike in the two branches before it is not divided by a
    // quantity.
    const ZRNumber ke = e->GetKostenEinheitOEK();
    if (NuZuoSet(ke)) SetNuEigenKalkulation(ZRFormulaCurrencyNumber(NuZuoKaw(ke, nuLV->GetActWaehrung())));
  }

  // The long text of a reference position made of its internal positions.
  auto* refPos = dynamic_cast<ZRLVPosition*>(reference);
  // Runs after the source's branch, so the text built here replaces the long text set there. It
  // starts with the reference's own long text and adds one block per internal position.
  if (refPos && childTexts && refPos->HasChildsIgnoringTextpos()) {
    ZRString text = refPos->GetLangTextUncompressed();
    ZRGXMLConverter* conv = theGXMLConverter.GetConverter();
    const bool filtered = sourceLV->IsFiltered() != 0;
    for (ZRLVItem* item : korvel::rawtree::Items(refPos)) {
      // The reference itself is passed over since its text is already at the front. With an active
      // filter in the source LV, hidden internal positions stay out of the text.
      if (item == refPos || !item->IsLVItemInternPosition()) continue;
      if (filtered && !item->IsInFilter()) continue;
      auto* ip = dynamic_cast<ZRLVLeistungsItem*>(item);
      if (!ip) continue;
      ZRString block = NuZuoBlock(ip);
      block += ip->GetKurzTextANSI();
      block += "\r\n";
      if (!text.empty()) text = conv->CombineText(text, NuZuoSeparator());
      text = conv->CombineText(text, block);
      text = conv->CombineText(text, ip->GetLangTextUncompressed());
    }
    SetLangTextAsUncompressed(ConvertLangText(text, nuLV));
  }

  // The link.
  if (!costType)
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(reference)) costType = line->GetKostenArt();
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext) return 0;
  ext->SetPosItemPtr(this);
  auto* link = new ZRLVNuPosItemZuordnung;
  link->SetNuLv(nuLV);
  link->SetSourceLv(sourceLV);
  SetModified(1);
  auto* refItem = dynamic_cast<ZRLVItem*>(reference);
  // The source item needs an object id before it goes into the link, so an item without one gets
  // it from its own LV's database.
  if (refItem && refItem->GetObjId().IsEmpty())
    if (ZRDatabase* db = sourceLV->GetDatabase()) db->GetNewObjectId(refItem);
  if (refItem) link->SetSourceItem(refItem);
  if (costType) link->SetSourceKostenart(costType);
  if (vorwertItem) link->SetSourceVorwert(vorwertItem);
  // Reached only when neither a cost type nor a Vorwert item is known yet. The reference then
  // supplies it, either by being a cost type itself or by being a position of a Vorwert LV.
  if (!costType && !vorwertItem && reference) {
    if (auto* kostenart = dynamic_cast<ZRKostenart*>(reference)) {
      link->SetSourceKostenart(kostenart);
    } else if (refItem && refItem->IsLVItemPosition()) {
      ZRLV* refLv = refItem->GetLv(0);
      if (refLv && refLv->IsVorwertLV()) link->SetSourceVorwert(refItem);
    }
  }
  if (ext->GetObjId().IsEmpty())
    if (ZRDatabase* db = nuLV->GetDatabase()) db->GetNewObjectId(ext);
  ext->AddZuordnung(link);
  link->SetNuPosItemExt(ext);
  // The back link: the source item holds the same link object as the extension, so both ends have
  // to be considered when a link is removed.
  if (refItem && (refItem->IsLVItemPosition() || refItem->IsLVItemInternPosition()))
    if (auto* svc = dynamic_cast<ZRLVLeistungsItem*>(refItem)) svc->AddZuordnung(link);
  nuLV->AddReference(sourceLV);
  nuLV->SetModified(1);
  nuLV->AddPositionToMap(this);
  return 1;
}
