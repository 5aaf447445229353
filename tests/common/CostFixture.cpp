/*
 * Builds a small set of cost data for tests and takes it down again. The constructor first makes
 * what is referred to (units, currencies, cost types, a recipe) and then the item tree, estimate
 * lines and records that use it, so its order matters. CostType, Line and Record do the repeated
 * linking. The destructor itself deletes just the objects listed in m_held and m_records.
 */
#include "common/CostFixture.h"

#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"

namespace korvel::test {

// CHF is given a rate; the XYZ currency that the constructor makes gets none here.
void SetCostResourceStrings() {
  korvel::host::SetResourceString(13972, "Faktor");
  korvel::host::SetResourceString(13973, "Leistung");
  korvel::host::SetResourceString(13974, "Kostenart");
  korvel::host::SetResourceString(23410, "KA\tRZ");
  korvel::host::SetResourceString(19707, "Basisdaten mit Waehrung");
  theCurrencyConversionManager.Reset();
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(kChfRate));
}

ZRPersistent* CostFixture::Hold(ZRPersistent* p) {
  p->IncrRefCounter();
  m_held.push_back(p);
  return p;
}

CostFixture::CostFixture(LvKind kind) {
  SetCostResourceStrings();
  ZRDatabase* db = m_project.GetDatabase();
  m_lv = m_project.AddSpyLV(kind, "LV");
  m_spy = Spy(m_lv);
  m_spy->realLoad = true;

  m_m2 = static_cast<ZRUnit*>(Hold(new ZRUnit));
  m_m2->SetKey("m2");
  m_m2->SetUnit("m2");
  m_chf = static_cast<ZRCurrency*>(Hold(new ZRCurrency));
  m_chf->SetKey("CHF");
  m_xyz = static_cast<ZRCurrency*>(Hold(new ZRCurrency));
  m_xyz->SetKey("XYZ");
  m_fob = static_cast<ZRIncoTerm*>(Hold(new ZRIncoTerm));
  m_fob->SetKey("FOB");
  for (ZRPersistent* p : std::vector<ZRPersistent*>{m_m2, m_chf, m_xyz, m_fob}) db->Save(p);

  m_costs = new ZRKostenstruktur;
  m_costs->SetName("KS");
  m_project.AdoptBO(m_costs);
  m_hours = new ZRStundenstruktur;
  m_hours->SetName("SS");
  m_project.AdoptBO(m_hours);
  m_recipes = new ZRRezeptverzeichnis;
  m_recipes->SetName("RV");
  m_project.AdoptBO(m_recipes);
  m_lv->GetLVGrunddaten()->SetKostenstruktur(m_costs);

  // CostType adds to m_costs, so that structure must exist by now, and LOHN comes before POLIER,
  // which hangs under it.
  m_lohn = CostType("LOHN", ZRKostenart::KIND_STUNDEN);
  m_lohn->SetKosten(ZRCurrencyNumber(ZRNumber(40), "EUR"));
  m_polier = CostType("POLIER", ZRKostenart::KIND_STUNDEN, m_lohn);
  m_mat = CostType("MAT", ZRKostenart::KIND_FAKTOR);
  m_mat->SetKosten(ZRCurrencyNumber(ZRNumber(35), "EUR"));
  m_mat->SetKFL(ZRNumber(1));
  m_mat->SetEinh(m_m2);
  m_nu = CostType("NU");
  for (ZRKostenart* k : {m_lohn, m_polier, m_mat, m_nu}) db->Save(k);
  m_stunde = new ZRStundenart;
  m_stunde->SetKey("N");
  m_hours->AddStundenart(m_stunde);
  db->Save(m_stunde);

  m_rezept = m_recipes->AddRezept("R1", "9.01");
  m_rezept->SetBez("Mauerwerk");
  m_rezept->SetKosten(ZRNumber(12));
  m_rezept->AddRezeptKostenart(m_mat, ZRNumber(2));
  m_rezept->AddRezeptKostenart(m_lohn, ZRNumber(1));
  // The third entry has no cost type, next to 2 of MAT and 1 of LOHN.
  m_rezept->AddRezeptKostenart(nullptr, ZRNumber(1));
  db->Save(m_rezept);

  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  m_root = dynamic_cast<ZRLVRoot*>(tree->GetRoot());
  m_group = new ZRLVGroup;
  m_group->SetOrdnungsZahl("01");
  tree->AddChild(m_root, m_group);
  m_pos = new ZRLVPosition;
  m_pos->SetOrdnungsZahl("01.10");
  tree->AddChild(m_group, m_pos);
  m_ipos = new ZRLVInternPosition;
  m_ipos->SetOrdnungsZahl("01.10.1");
  tree->AddChild(m_pos, m_ipos);
  m_pos2 = new ZRLVPosition;
  m_pos2->SetOrdnungsZahl("01.20");
  tree->AddChild(m_group, m_pos2);

  m_kasRoot = new ZRLVKostenAnsatzRoot;
  m_pos->SetKostenAnsatzTree(m_kasRoot);
  m_kasRoot->SetPosition(m_pos);
  m_lohnLine = Line(m_kasRoot, m_lohn);
  // An order LV's estimate holds every line directly under its root: there
  // the sub cost-type line comes last, so the others keep their places.
  const bool flat = kind == LvKind::Auftrag;
  // Depth first, the lines are LOHN, POLIER, MAT, recipe, NU here; a flat estimate has LOHN, MAT,
  // recipe, NU, POLIER.
  if (!flat) m_polierLine = Line(m_lohnLine, m_polier);
  m_matLine = Line(m_kasRoot, m_mat);
  m_rezeptLine = Line(m_kasRoot, nullptr);
  m_rezeptLine->SetRezept(m_rezept);
  m_chfLine = Line(m_kasRoot, m_nu);
  m_chfLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "CHF"), 0);
  if (flat) m_polierLine = Line(m_kasRoot, m_polier);

  // The numbers 2 and 4 leave gaps and are no index into m_records, where these two stand at 0 and
  // 1.
  Record(m_pos, 2, ZRNumber(12));
  Record(m_pos, 4, ZRNumber(5));
}

// The body runs before the members are destroyed, so m_project still exists while the records and
// held objects are deleted.
CostFixture::~CostFixture() {
  for (ZRLVBasisdatenIpd* r : m_records) r->Delete();
  for (ZRPersistent* p : m_held) p->Delete();
  theCurrencyConversionManager.Reset();
}

// Afterwards m_ipos points to a new item with nothing but its number set, so a pointer copied from
// it before the call no longer stands for the item in the tree.
void CostFixture::MoveInternPositionOut() {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  tree->DeleteItemWithChildren(m_ipos, false);
  auto* holder = new ZRLVPosition;
  holder->SetOrdnungsZahl("01.30");
  tree->AddChild(m_group, holder);
  m_ipos = new ZRLVInternPosition;
  m_ipos->SetOrdnungsZahl("01.30.1");
  tree->AddChild(holder, m_ipos);
}

// The key also makes the two texts: LOHN gives "LOHN lang" and "LOHN kurz". Saving is left to the
// caller, once costs and unit are set.
ZRKostenart* CostFixture::CostType(const char* kas, int art, ZRKostenart* parent) {
  auto* k = new ZRKostenart;
  k->SetKey(kas);
  k->SetBezeichnung(ZRString(kas) + " lang");
  k->SetKurzBez(ZRString(kas) + " kurz");
  k->SetArt(art);
  m_costs->AddKostenart(k, parent);
  return k;
}

// A null cost type leaves the line without one, as the recipe line needs.
ZRLVKostenAnsatzItem* CostFixture::Line(ZRLVKostenAnsatzItem* parent, ZRKostenart* k) {
  auto* line = new ZRLVKostenAnsatzItem;
  if (k) line->SetKostenArt(k, 0);
  parent->AddChild(line);
  return line;
}

// Each call puts a new root on the item, so a second call starts another tree instead of adding a
// line.
ZRLVKostenAnsatzItem* CostFixture::LineOn(ZRLVLeistungsItem* item, ZRKostenart* k, double quantity) {
  auto* root = new ZRLVKostenAnsatzRoot;
  item->SetKostenAnsatzTree(root);
  root->SetPosition(item);
  ZRLVKostenAnsatzItem* line = Line(root, k);
  line->SetMenge(ZRNumber(quantity), 0);
  return line;
}

ZRLVBasisdatenIpd* CostFixture::Record(ZRLVPosition* pos, int number, const ZRFormulaNumber& menge) {
  auto* r = new ZRLVBasisdatenIpd;
  r->IncrRefCounter();
  r->SetOz(ZRNumber(number));
  r->SetMenge(menge);
  r->SetPosRef(pos);
  pos->AddToBasisDatenIpd(r);
  m_records.push_back(r);
  return r;
}

std::vector<ZRLVKostenAnsatzItem*> CostFixture::Lines(ZRLVLeistungsItem* item) {
  std::vector<ZRLVKostenAnsatzItem*> out;
  if (!item || !item->GetRealKostenAnsatzTree()) return out;
  std::vector<ZRNode*> stack{item->GetRealKostenAnsatzTree()};
  while (!stack.empty()) {
    ZRNode* n = stack.back();
    stack.pop_back();
    // A ZRLVKostenAnsatzRoot passes this cast too, being itself an item that Line accepts as a
    // parent, so such a root is the first entry of the result.
    if (auto* l = dynamic_cast<ZRLVKostenAnsatzItem*>(n)) out.push_back(l);
    // Children are pushed last to first so that the first is popped next: parents come before
    // their children and siblings keep their order.
    for (int i = n->GetNumChilds() - 1; i >= 0; --i) stack.push_back(n->GetChildAt(i));
  }
  return out;
}

}  // namespace korvel::test
