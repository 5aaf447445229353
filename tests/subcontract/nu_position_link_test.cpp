// The links of a subcontractor position to its source items and the
// position's extension record: shares, source items and kinds, marks,
// returned data, the exchange of the source, the links an item lists, and
// both records saved with the LV and read back over a new connection.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_position_link_test {

using namespace korvel::test;

// A subcontractor LV with one subcontractor position under G2, and a plain
// source LV with a position, an internal position below it, a group, and a
// cost-estimate line of the position naming a stored cost type.
class NuLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Text resources become "T" plus their number, so the tests can expect "T16451" and the like
    // without depending on any real wording.
    for (unsigned id : {4670u, 4671u, 16451u, 16572u, 18874u, 8344u, 8345u, 8346u, 8347u, 8348u, 12471u, 15151u})
      korvel::host::SetResourceString(id, "T" + std::to_string(id));
    m_pos = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    LvKindDouble* source = m_project.AddLV(LvKind::Plain, "Q");
    source->realLoad = true;
    m_source = source;
    ZRLVItemTree* tree = m_source->GetLVItemTree();
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    m_group = new ZRLVGroup;
    tree->AddChild(root, m_group);
    m_srcPos = new ZRLVPosition;
    tree->AddChild(m_group, m_srcPos);
    m_intern = new ZRLVInternPosition;
    tree->AddChild(m_srcPos, m_intern);
    // The cost type is saved on its own, because the links store a reference to it and the tests
    // that open a second connection expect that reference to lead to an existing row.
    m_costType = new ZRKostenart;
    m_costType->SetKey("LOHN");
    m_costType->IncrRefCounter();
    ASSERT_EQ(m_project.GetDatabase()->Save(m_costType), 1);
    auto* kasRoot = new ZRLVKostenAnsatzRoot;
    m_line = new ZRLVKostenAnsatzItem;
    kasRoot->AddChild(m_line);
    m_line->SetKostenArt(m_costType, 0);
    // The cost-estimate tree is handed over with its line already in it. This makes m_line an item
    // below m_srcPos that can serve as a link source like a service item.
    m_srcPos->SetKostenAnsatzTree(kasRoot);
  }
  void TearDown() override { m_costType->Delete(); }

  // An item of the subcontractor LV's tree (kept by its item aggregate).
  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent) {
    auto* item = new T;
    lv->GetLVItemTree()->AddChild(parent, item);
    lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // A stored item of a plain LV, linked by its parent reference (the LV's
  // item aggregate keeps it).
  template <class T>
  static T* Stored(ZRLV* lv, ZRLVItem* parent) {
    auto* item = new T;
    // A null parent leaves the item without a parent reference; ExchangingTheSource stores its
    // root that way and then hangs the position under it.
    if (parent) item->SetParentRef(parent);
    lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // A link of the position's extension (the extension owns it).
  ZRLVNuPosItemZuordnung* NewLink() {
    auto* link = new ZRLVNuPosItemZuordnung;
    // CreateNuPosExt returns the extension the position already has, if there is one, so several
    // calls of NewLink collect their links in the same record.
    m_pos->CreateNuPosExt()->AddZuordnung(link);
    // The subcontractor LV has to be set on the link separately: ExchangingTheSource adds a link
    // without it, and the exchange of its source is refused.
    link->SetNuLv(m_nu.lv);
    return link;
  }

  // Must stay declared before m_nu, whose initialiser already uses the project; members are
  // initialised in order of declaration.
  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 1, 2);
  ZRLVNUPosition* m_pos = nullptr;
  ZRLV* m_source = nullptr;
  ZRLVGroup* m_group = nullptr;
  ZRLVPosition* m_srcPos = nullptr;
  ZRLVInternPosition* m_intern = nullptr;
  ZRLVKostenAnsatzItem* m_line = nullptr;
  ZRKostenart* m_costType = nullptr;
};

TEST_F(NuLinks, ShareAndSourceItemOfALink) {
  ZRLVNuPosItemZuordnung* link = NewLink();
  ZRLVNuPosItemExt* ext = link->GetNuPosItemExt();
  ASSERT_EQ(ext, m_pos->GetNuPosExt());
  EXPECT_EQ(link->GetNuPosItem(), m_pos);
  EXPECT_EQ(link->GetBo(), m_nu.lv);

  // Share: 100 when new, a stored 0 reads 100, an empty share reads empty.
  EXPECT_EQ(link->GetAnteil(), ZRNumber(100));
  link->SetAnteil(ZRNumber(0));
  EXPECT_EQ(link->GetAnteil(), ZRNumber(100));
  link->SetAnteil(ZRNumber(40));
  EXPECT_EQ(link->GetAnteil(), ZRNumber(40));
  link->SetAnteil(ZRNumber());
  EXPECT_TRUE(link->GetAnteil().IsEmpty());

  // A service item, then a cost-estimate line, then the service item again:
  // one of the two references at a time; a change marks link and extension.
  link->SetSourceItem(m_srcPos);
  EXPECT_EQ(link->GetSourceItem(), m_srcPos);
  // The earlier setters have left marks on link, extension and position, so they are cleared
  // before the check. The list names its element type because the three pointers have different
  // types, from which none could be deduced.
  for (ZRPersistent* p : std::initializer_list<ZRPersistent*>{link, ext, m_pos}) p->SetModified(0);
  // Setting the source that is already set must count as no change, so neither the link nor its
  // extension is marked.
  link->SetSourceItem(m_srcPos);
  EXPECT_FALSE(link->IsModified());
  EXPECT_FALSE(ext->IsModified());
  link->SetSourceItem(m_line);
  EXPECT_EQ(link->GetSourceItem(), m_line);
  // GetQuellLVItem covers just the service-item reference and is null while a cost-estimate line
  // is the source; GetSourceItem answers with whichever of the two is set.
  EXPECT_EQ(link->GetQuellLVItem(), nullptr);
  EXPECT_TRUE(link->IsModified());
  EXPECT_TRUE(ext->IsModified());
  EXPECT_TRUE(m_pos->IsModified());
  link->SetSourceItem(m_intern);
  EXPECT_EQ(link->GetSourceItem(), m_intern);
  EXPECT_EQ(link->GetQuellLVItem(), m_intern);

  // Each other setter marks only a change.
  link->SetSourceLv(m_source);
  // This first pass gives the setters something to repeat. After the marks are cleared the same
  // values are set again, and link and extension must stay unmarked. The LV and the extension need
  // no first pass, as NewLink has set them.
  link->SetSourceKostenart(m_costType);
  link->SetSourceVorwert(m_srcPos);
  link->SetAnteil(ZRNumber(40));
  link->SetModified(0);
  ext->SetModified(0);
  link->SetNuLv(m_nu.lv);
  link->SetSourceLv(m_source);
  link->SetSourceKostenart(m_costType);
  link->SetSourceVorwert(m_srcPos);
  link->SetAnteil(ZRNumber(40));
  link->SetNuPosItemExt(ext);
  EXPECT_FALSE(link->IsModified());
  EXPECT_FALSE(ext->IsModified());
}

TEST_F(NuLinks, KindTextOfTheSource) {
  struct Case {
    ZRLVItem* item;
    bool vorwert;
    bool costType;
    const char* text;
  };
  // The rows fix the precedence. A reference set by SetSourceVorwert decides the text with or
  // without an item. Next, a position with a cost type gives T4670, while a cost type without any
  // item gives T18874. An internal position and a cost-estimate line have texts of their own; a
  // group, or no source at all, gives an empty text.
  const Case cases[] = {
      {m_srcPos, true, false, "T16451"}, {nullptr, true, false, "T16451"}, {m_srcPos, false, true, "T4670"},
      {m_intern, false, false, "T4671"}, {m_line, false, false, "T16572"}, {m_group, false, false, ""},
      {nullptr, false, true, "T18874"},  {nullptr, false, false, ""},
  };
  for (const Case& c : cases) {
    // A new link for every row keeps references of the row before from leaking in. It has no
    // extension, so the text is shown to depend on the link's own references.
    ZRLVNuPosItemZuordnung link;
    if (c.item) link.SetSourceItem(c.item);
    if (c.vorwert) link.SetSourceVorwert(m_srcPos);
    if (c.costType) link.SetSourceKostenart(m_costType);
    EXPECT_EQ(link.GetSourceItemArtStr(), c.text) << c.text;
  }
  ZRLVNuPosItemZuordnung* first = NewLink();
  first->SetSourceItem(m_line);
  ZRLVNuPosItemExt* ext = m_pos->GetNuPosExt();
  EXPECT_EQ(ext->GetNumZuordnungen(), 1);
  // With one link, index 0 is the whole valid range. Index 1, equal to the count, and index -1
  // answer with an empty text.
  EXPECT_EQ(ext->GetSourceItemArtStrAt(0), "T16572");
  EXPECT_EQ(ext->GetSourceItemArtStrAt(1), "");
  EXPECT_EQ(ext->GetSourceItemArtStrAt(-1), "");
}

TEST_F(NuLinks, PositionLevelMarkAndFlagEight) {
  ZRLVNuPosItemExt* ext = m_pos->CreateNuPosExt();
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->GetPosItemPtr(), m_pos);
  // A code outside the valid set returns 0 and leaves the mark at its initial 0. The gaps at 3 and
  // 6 mean that a plain range check would not do.
  for (int code : {3, 6, 9, -1}) {
    EXPECT_EQ(ext->SetNuKennzeichen(code), 0) << code;
    EXPECT_EQ(ext->GetNuKennzeichen(), 0);
  }
  for (int code : {0, 1, 2, 4, 5, 7, 8}) EXPECT_TRUE(ZRLVNuPosItemExt::IsValidNuKennzeichen(code)) << code;
  ext->SetModified(0);
  // The result says that the code is valid, not that something changed: setting 0 over 0 returns 1
  // and leaves the record unmarked.
  EXPECT_EQ(ext->SetNuKennzeichen(0), 1);
  EXPECT_FALSE(ext->IsModified());
  // 0 to 1 shows "X" in flag 8, 1 to 2 a blank.
  EXPECT_EQ(ext->SetNuKennzeichen(1), 1);
  EXPECT_EQ(m_pos->GetFlag(8), 'X');
  EXPECT_TRUE(ext->IsModified());
  EXPECT_EQ(ext->SetNuKennzeichen(2), 1);
  EXPECT_EQ(m_pos->GetFlag(8), ' ');
  EXPECT_EQ(ext->GetNuKennzeichen(), 2);

  ext->SetModified(0);
  // The flags follow the same rule, so writing back the current value succeeds without a mark.
  EXPECT_EQ(ext->SetNuFlags(ext->GetNuFlags()), 1);
  EXPECT_FALSE(ext->IsModified());
  // FLAG_RELE by itself makes the position answer true to IsReLePos but not to IstReLeAgNtPos, so
  // the two questions must not be merged.
  EXPECT_EQ(ext->SetNuFlags(ZRLVNuPosItemExt::FLAG_RELE), 1);
  EXPECT_TRUE(ext->IsModified());
  EXPECT_TRUE(m_pos->IsReLePos());
  EXPECT_FALSE(m_pos->IstReLeAgNtPos());

  // A copy of the record takes mark and flags only; assignment everything but the links.
  ext->SetRueckInfo("zurück");
  // The extension needs a link here; otherwise the zero counts expected of the copy and of the
  // assigned record would prove nothing.
  NewLink();
  std::unique_ptr<ZRModelObject> dup(ext->Dup());
  auto* copy = dynamic_cast<ZRLVNuPosItemExt*>(dup.get());
  ASSERT_NE(copy, nullptr);
  // The 2 comes from the last accepted SetNuKennzeichen above. Position, returned text and links
  // are what Dup leaves behind.
  EXPECT_EQ(copy->GetNuKennzeichen(), 2);
  EXPECT_EQ(copy->GetNuFlags(), ZRLVNuPosItemExt::FLAG_RELE);
  EXPECT_EQ(copy->GetPosItemPtr(), nullptr);
  EXPECT_EQ(copy->GetRueckInfo(), "");
  EXPECT_EQ(copy->GetNumZuordnungen(), 0);
  ZRLVNuPosItemExt assigned;
  assigned = *ext;
  EXPECT_EQ(assigned.GetRueckInfo(), "zurück");
  EXPECT_EQ(assigned.GetPosItemPtr(), m_pos);
  EXPECT_EQ(assigned.GetNumZuordnungen(), 0);
  // Assignment has copied the pointer to m_pos, although ext remains the extension of that
  // position. The pointer is taken back before the local record is destroyed.
  assigned.SetPosItemPtr(nullptr);
}

TEST_F(NuLinks, ReturnedBidderInformationAndCost) {
  ZRLVNuPosItemExt* ext = m_pos->CreateNuPosExt();
  // Pairs the setter that makes a bidder one of the computed kinds with the name text and the kind
  // number expected for it.
  struct Kind {
    int (ZRVergabeBieter::*set)(int);
    const char* name;
    int kind;
  };
  const Kind kinds[] = {{&ZRVergabeBieter::SetIdeal, "T8344", 1},
                        {&ZRVergabeBieter::SetMittelwert, "T8345", 2},
                        {&ZRVergabeBieter::SetMaxima, "T8346", 3},
                        {&ZRVergabeBieter::SetEigenKalkulation, "T8347", 4},
                        {&ZRVergabeBieter::SetGdV, "T8348", 5}};
  // Each pass starts with a new bidder, so exactly one kind setter has been called on it.
  for (const Kind& k : kinds) {
    ZRVergabeBieter computed;
    computed.SetReal(0);
    (computed.*k.set)(1);
    // A computed bidder answers true every time and is not stored.
    EXPECT_TRUE(ext->SetRueckBieter(&computed));
    EXPECT_TRUE(ext->SetRueckBieter(&computed));
    // Of a computed bidder just the kind number is kept, and the name is found from that number:
    // SetIdeal gives kind 1 and the text T8344.
    EXPECT_EQ(ext->GetRueckBieter(), nullptr);
    EXPECT_EQ(ext->GetRueckBieterArt(), ZRNumber(k.kind));
    EXPECT_EQ(m_pos->GetRueckBieterName(), k.name);
  }
  ZRVergabeBieter* real = m_nu.bidders[0][0];
  m_nu.bidders[0][0]->bez = "Bau GmbH";
  // For a real bidder the result tells whether anything changed, so the repeated call answers
  // false. Here the reference is kept, the kind is 6 and the name comes from the bidder itself.
  EXPECT_TRUE(m_pos->SetRueckBieter(real));
  EXPECT_FALSE(m_pos->SetRueckBieter(real));
  EXPECT_EQ(ext->GetRueckBieterArt(), ZRNumber(6));
  EXPECT_EQ(m_pos->GetRueckBieterName(), real->GetFullBez(true, false));
  // Null takes the bidder away again; the kind then reads empty, not 0, and the name is an empty
  // text.
  EXPECT_TRUE(m_pos->SetRueckBieter(nullptr));
  EXPECT_TRUE(ext->GetRueckBieterArt().IsEmpty());
  EXPECT_EQ(m_pos->GetRueckBieterName(), "");

  EXPECT_TRUE(m_pos->SetRueckInfo("Info"));
  EXPECT_FALSE(m_pos->SetRueckInfo("Info"));
  // "Info" and "info" count as different, so the comparison of the returned text has to stay
  // case-sensitive.
  EXPECT_TRUE(m_pos->SetRueckInfo("info"));
  EXPECT_TRUE(m_pos->SetRueckKostEinheit(ZRCurrencyNumber(ZRNumber(12.5), "EUR")));
  m_pos->SetModified(0);
  EXPECT_FALSE(m_pos->SetRueckKostEinheit(ZRCurrencyNumber(ZRNumber(12.5), "EUR")));
  EXPECT_FALSE(m_pos->IsModified());
  // The amount is still 12.5 and the currency alone differs. That must count as a change and mark
  // the position.
  EXPECT_TRUE(m_pos->SetRueckKostEinheit(ZRCurrencyNumber(ZRNumber(12.5), "CHF")));
  EXPECT_TRUE(m_pos->IsModified());
  EXPECT_EQ(m_pos->GetRueckKostEinheitWithCode().GetCurrency(), "CHF");

  // Without extension: empty answers.
  ZRLVNUPosition bare;
  EXPECT_EQ(bare.GetRueckBieterName(), "");
  EXPECT_EQ(bare.GetRueckInfo(), "");
  EXPECT_TRUE(bare.GetRueckKostEinheit().IsEmpty());
  EXPECT_FALSE(bare.IsReLePos());
}

TEST_F(NuLinks, RemovingLinksAndCopiesOfALink) {
  ZRLVNuPosItemZuordnung* a = NewLink();
  ZRLVNuPosItemZuordnung* b = NewLink();
  // Source and share are set on this link so that the copy below has something to lose and the
  // assignment something to take.
  a->SetSourceItem(m_srcPos);
  a->SetAnteil(ZRNumber(30));
  ZRLVNuPosItemExt* ext = m_pos->GetNuPosExt();
  EXPECT_EQ(ext->GetNumZuordnungen(), 2);

  // A copy is an empty link; assignment takes every reference and the share.
  std::unique_ptr<ZRModelObject> dup(a->Dup());
  auto* copy = dynamic_cast<ZRLVNuPosItemZuordnung*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetNuLv(), nullptr);
  EXPECT_EQ(copy->GetNuPosItemExt(), nullptr);
  EXPECT_EQ(copy->GetSourceItem(), nullptr);
  EXPECT_EQ(copy->GetAnteil(), ZRNumber(100));
  ZRLVNuPosItemZuordnung assigned;
  assigned = *a;
  EXPECT_EQ(assigned.GetNuLv(), m_nu.lv);
  EXPECT_EQ(assigned.GetSourceItem(), m_srcPos);
  EXPECT_EQ(assigned.GetAnteil(), ZRNumber(30));

  m_pos->SetModified(0);
  ext->RemoveZuordnung(b);
  EXPECT_EQ(ext->GetNumZuordnungen(), 1);
  // The removed link is still read here: removal takes it out of the extension and marks it
  // deleted, but the object remains.
  EXPECT_TRUE(b->IsDeleted());
  EXPECT_TRUE(m_pos->IsModified());
  // Cleared so that the mark checked at the end can come from the second removal alone.
  m_pos->SetModified(0);
  // Null stands for every remaining link; here that is just a, and the count goes from 1 to 0.
  ext->RemoveZuordnung(nullptr);
  EXPECT_EQ(ext->GetNumZuordnungen(), 0);
  EXPECT_TRUE(a->IsDeleted());
  EXPECT_TRUE(m_pos->IsModified());
}

TEST_F(NuLinks, LinksAnItemListsAreFilteredBySourceItemAndLv) {
  ZRLV* other = m_project.AddAnyLV(LvKind::Plain, "R");
  ZRLVNuPosItemZuordnung* own = NewLink();
  ZRLVNuPosItemZuordnung* foreignLv = NewLink();
  ZRLVNuPosItemZuordnung* toLine = NewLink();
  own->SetSourceLv(m_source);
  own->SetSourceItem(m_srcPos);
  foreignLv->SetSourceLv(other);
  foreignLv->SetSourceItem(m_srcPos);
  toLine->SetSourceLv(m_source);
  toLine->SetSourceItem(m_line);
  // All three links go into the list of m_srcPos, toLine too although its source is m_line. That
  // gives the filters links to leave out.
  for (ZRLVNuPosItemZuordnung* l : {own, foreignLv, toLine}) m_srcPos->AddZuordnung(l);
  // A null source or a null LV switches off that filter. The returned number must also agree with
  // the size of the filled array.
  auto count = [](ZRLVPosItem* item, ZRLVItem* source, ZRLV* lv, int skip = 0) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
    const int n = item->GetAllNuRefs(refs, source, lv, skip);
    EXPECT_EQ(n, refs.GetSize());
    return n;
  };
  EXPECT_EQ(count(m_srcPos, nullptr, nullptr), 3);
  // Filtering by item leaves own and foreignLv. Adding m_source as LV leaves own, and the LV other
  // without an item leaves foreignLv.
  EXPECT_EQ(count(m_srcPos, m_srcPos, nullptr), 2);
  EXPECT_EQ(count(m_srcPos, m_srcPos, m_source), 1);
  EXPECT_EQ(count(m_srcPos, nullptr, other), 1);
  // The subcontractor position lists its extension's links the same way;
  // skipping passes over links without source or with a deleted one.
  ZRLVNuPosItemZuordnung* empty = NewLink();
  // The new link has no source yet but is counted as long as nothing is skipped: 3 + 1 = 4.
  EXPECT_EQ(count(m_pos, nullptr, nullptr), 4);
  EXPECT_EQ(count(m_pos, m_line, nullptr), 1);
  // Skipping drops the link without source, which leaves 3. Once m_line is deleted, toLine drops
  // out as well and 2 remain.
  EXPECT_EQ(count(m_pos, nullptr, nullptr, 1), 3);
  m_line->SetDeleted(1);
  EXPECT_EQ(count(m_pos, nullptr, nullptr, 1), 2);
  m_line->SetDeleted(0);
  empty->SetSourceKostenart(m_costType);
  // A cost type alone is enough of a source: with m_line restored and the cost type set on the
  // fourth link, skipping finds nothing to pass over.
  EXPECT_EQ(count(m_pos, nullptr, nullptr, 1), 4);
  // The links belong to the extension of m_pos, so m_srcPos gives up its entries before the
  // fixture is taken down.
  for (ZRLVNuPosItemZuordnung* l : {own, foreignLv, toLine}) m_srcPos->RemoveZuordnung(l);
}

// Records the parameters of the actions it hears.
struct Listener {
  std::vector<long> parameters;
  void On(void*, unsigned, long parameter, void*) { parameters.push_back(parameter); }
};

TEST_F(NuLinks, ExchangingTheSource) {
  Listener heard;
  // Listens for changed values of the subcontractor LV alone. The pool is global and heard is a
  // local object, so the action has to be removed before the test ends.
  theActionPool.AddAction(new ZRAction<Listener>(&heard, &Listener::On), m_nu.lv, ACTION_LV_VALUES_CHANGED);
  ZRLV* order = m_project.AddAnyLV(LvKind::Plain, "AU");
  // The inner call runs first, so the root is already stored when the position takes it as its
  // parent.
  auto* target = Stored<ZRLVPosition>(order, Stored<ZRLVRoot>(order, nullptr));

  // Without subcontractor LV, and without subcontractor position: nothing changes.
  auto* noLv = new ZRLVNuPosItemZuordnung;
  // Added by hand instead of through NewLink, which would have set the subcontractor LV.
  m_pos->CreateNuPosExt()->AddZuordnung(noLv);
  noLv->SetSourceItem(m_srcPos);
  EXPECT_FALSE(noLv->SwapSourceReference(order, target));
  ZRLVPosition plain;
  // This link has the LV, but its item is a plain position. That is the second reason for a
  // refusal, tested apart from the first.
  ZRLVNuPosItemZuordnung noPosition(&plain, m_nu.lv);
  noPosition.SetSourceItem(m_srcPos);
  EXPECT_FALSE(noPosition.SwapSourceReference(order, target));
  EXPECT_EQ(noPosition.GetSourceItem(), m_srcPos);
  // A refused exchange must not announce changed values either.
  EXPECT_TRUE(heard.parameters.empty());

  ZRLVNuPosItemZuordnung* link = NewLink();
  link->SetSourceLv(m_source);
  link->SetSourceItem(m_srcPos);
  m_srcPos->AddZuordnung(link);
  // Cleared so that the marks checked after the exchange can come from the exchange itself.
  m_pos->SetModified(0);
  m_pos->GetNuPosExt()->SetModified(0);
  EXPECT_TRUE(link->SwapSourceReference(order, target));
  EXPECT_EQ(link->GetSourceLv(), order);
  EXPECT_EQ(link->GetSourceItem(), target);
  EXPECT_TRUE(m_pos->IsModified());
  EXPECT_TRUE(m_pos->GetNuPosExt()->IsModified());
  // One exchange sends one action, with 0 as its parameter.
  EXPECT_EQ(heard.parameters, (std::vector<long>{0}));
  // The source keeps the two links that still name it, the target has the moved one.
  ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
  ASSERT_EQ(m_srcPos->GetAllNuRefs(refs, nullptr, nullptr, 0), 2);
  // Compared as sets because the order in which an item lists its links is not part of what is
  // tested.
  EXPECT_EQ(std::set<ZRLVNuPosItemZuordnung*>({refs.GetAt(0), refs.GetAt(1)}),
            (std::set<ZRLVNuPosItemZuordnung*>{noLv, &noPosition}));
  ZRPtrArray<ZRLVNuPosItemZuordnung*> moved;
  EXPECT_EQ(target->GetAllNuRefs(moved, target, order, 0), 1);
  target->RemoveZuordnung(link);
  theActionPool.RemoveAllActionsOf(&heard);
}

TEST_F(NuLinks, NoExchangeWhileAnotherSessionHoldsTheSubcontractorLv) {
  ZRLVNuPosItemZuordnung* link = NewLink();
  link->SetSourceLv(m_source);
  link->SetSourceItem(m_srcPos);
  // Both LVs are saved first: the second connection can load and lock the subcontractor LV only
  // once it has a row.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_source), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_nu.lv), 1);
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* held = dynamic_cast<ZRPersistent*>(second->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(held, nullptr);
  // Lock answers 0 when it fails. The test must stop in that case, since without the lock there
  // would be nothing to refuse the exchange.
  ASSERT_NE(held->Lock(nullptr, nullptr, 0, 0), 0);
  m_pos->SetModified(0);
  // The link has its LV and its subcontractor position here, so neither refusal tested in
  // ExchangingTheSource applies; the lock of the other connection is what stands in the way.
  // Source and mark must stay as they were.
  EXPECT_FALSE(link->SwapSourceReference(m_source, m_intern));
  EXPECT_EQ(link->GetSourceItem(), m_srcPos);
  EXPECT_FALSE(m_pos->IsModified());
  held->Unlock();
}

// ---- saved with the LV -------------------------------------------------------------------------

TEST_F(NuLinks, PositionExtensionAndLinksComeBackOverANewConnection) {
  m_pos->SetOrdnungsZahl("01.01.0010");
  m_pos->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(11.5), "EUR"));
  m_pos->SetNuGdVEPAG(ZRCurrencyNumber(ZRNumber(100), "EUR"));
  // The factor applies to the 100 EUR set just before, so the position read back must give 100 *
  // 1.2 = 120 from GetNuGdV.
  m_pos->SetNuGdVFaktor(ZRNumber(1.2), 0);
  m_pos->SetNuVergabe(ZRCurrencyNumber(ZRNumber(95), "EUR"));
  ZRLVNuPosItemExt* ext = m_pos->CreateNuPosExt();
  ext->SetNuKennzeichen(2);
  ext->SetNuFlags(3);
  m_pos->SetRueckBieter(m_nu.bidders[0][1]);
  m_pos->SetRueckInfo("Rückmeldung");
  m_pos->SetRueckKostEinheit(ZRCurrencyNumber(ZRNumber(7.25), "CHF"));
  ZRLVNuPosItemZuordnung* toPos = NewLink();
  toPos->SetSourceLv(m_source);
  toPos->SetSourceItem(m_srcPos);
  toPos->SetSourceVorwert(m_intern);
  // A share of 0 is stored on purpose: it must still read 100 after the round trip, as it does on
  // a new link.
  toPos->SetAnteil(ZRNumber(0));
  ZRLVNuPosItemZuordnung* toLine = NewLink();
  toLine->SetSourceLv(m_source);
  toLine->SetSourceItem(m_line);
  toLine->SetSourceKostenart(m_costType);
  toLine->SetAnteil(ZRNumber(25));
  ZRDatabase* db = m_project.GetDatabase();
  // The source LV is saved as well, because the links name it, its position and its cost-estimate
  // line, and the new connection has to find them.
  ASSERT_EQ(db->Save(m_source), 1);
  ASSERT_EQ(db->Save(m_nu.lv), 1);
  const ZRPObjId posId = m_pos->GetObjId(), extId = ext->GetObjId();
  const ZRPObjId linkIds[] = {toPos->GetObjId(), toLine->GetObjId()};
  // The extension was not saved by a call of its own; a valid id shows that it went along with the
  // LV.
  ASSERT_TRUE(korvel::pid::IsValid(extId));

  {
    auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<ZRLV*>(second->LoadObject(m_nu.lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    auto* pos = dynamic_cast<ZRLVNUPosition*>(second->LookUp(posId));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->GetNuEigenKalkulation().GetValue(), ZRNumber(11.5));
    EXPECT_EQ(pos->GetNuGdVEPAG().GetValue(), ZRNumber(100));
    EXPECT_EQ(pos->GetNuGdVFaktor(), ZRNumber(1.2));
    // Compared with a tolerance because the value is a floating-point product.
    EXPECT_NEAR(pos->GetNuGdV().GetValue().GetRawValue(), 120, 1e-9);
    EXPECT_EQ(pos->GetNuVergabe().GetValue(), ZRNumber(95));
    ZRLVNuPosItemExt* back = pos->GetNuPosExt();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPosItemPtr(), pos);
    EXPECT_EQ(back->GetNuKennzeichen(), 2);
    EXPECT_EQ(back->GetNuFlags(), 3);
    EXPECT_EQ(back->GetRueckInfo(), "Rückmeldung");
    EXPECT_EQ(back->GetRueckKostEinheit().GetCurrency(), "CHF");
    ASSERT_NE(back->GetRueckBieter(), nullptr);
    // Objects loaded over the second connection are different objects from those of the fixture,
    // so ids are compared instead of pointers.
    EXPECT_EQ(back->GetRueckBieter()->GetObjId(), m_nu.bidders[0][1]->GetObjId());
    // The count is asked before the links are looked up by id; the reload function further down
    // keeps the same order.
    ASSERT_EQ(back->GetNumZuordnungen(), 2);
    auto* l1 = dynamic_cast<ZRLVNuPosItemZuordnung*>(second->LookUp(linkIds[0]));
    auto* l2 = dynamic_cast<ZRLVNuPosItemZuordnung*>(second->LookUp(linkIds[1]));
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l1->GetNuPosItem(), pos);
    EXPECT_EQ(l1->GetNuLv(), lv);
    ASSERT_NE(l1->GetSourceLv(), nullptr);
    EXPECT_EQ(l1->GetSourceLv()->GetObjId(), m_source->GetObjId());
    ASSERT_NE(l1->GetSourceItem(), nullptr);
    EXPECT_EQ(l1->GetSourceItem()->GetObjId(), m_srcPos->GetObjId());
    // The source is a position, yet the reference set by SetSourceVorwert still decides the text,
    // as in KindTextOfTheSource.
    EXPECT_EQ(l1->GetSourceItemArtStr(), "T16451");
    EXPECT_EQ(l1->GetAnteil(), ZRNumber(100));
    ASSERT_NE(l2->GetSourceItem(), nullptr);
    EXPECT_EQ(l2->GetSourceItem()->GetObjId(), m_line->GetObjId());
    EXPECT_TRUE(l2->GetSourceItem()->IsLVItemKostenAnsatz());
    ASSERT_NE(l2->GetSourceKostenart(), nullptr);
    EXPECT_EQ(l2->GetSourceKostenart()->GetObjId(), m_costType->GetObjId());
    EXPECT_EQ(l2->GetAnteil(), ZRNumber(25));
  }

  // Every LVLEIST column of the position, edited over a new connection and saved with the LV.
  {
    auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<ZRLV*>(second->LoadObject(m_nu.lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    auto* loaded = dynamic_cast<ZRLVNUPosition*>(second->LookUp(posId));
    ASSERT_NE(loaded, nullptr);
    // The save stamps editor and date (kept as the save leaves them).
    RoundTripOptions options = LvLeistRowOptions();
    for (const char* column : {"BEARBEITER", "BEARBDAT1"}) options.keep.insert(column);
    // The subcontracting prices.
    options.use["EIGENKALK"] = RtValue::OfText("11.5\tEUR\t10+1.5");
    // A tab separates amount and currency. In the EIGENKALK value above a third part holds the
    // formula, and 10+1.5 gives the 11.5 in front of it.
    options.use["GRENZWERT"] = RtValue::OfText("130\tEUR");
    options.use["GDVEPAG"] = RtValue::OfText("100\tCHF");
    options.use["VERGABE"] = RtValue::OfText("96.5\tEUR");
    // RoundTrip answers with a text, and an empty one means that it has nothing to report.
    EXPECT_EQ(RoundTrip(loaded, lv, ReloadThroughLv(m_nu.lv->GetObjId()), options), "");
  }

  // Every column of both records, each edited over a new connection and saved with the LV.
  auto reload = [this, extId](ZRDatabase& db2, const ZRPObjId& id) -> ZRPersistent* {
    // Called for every new connection, so it has to rebuild everything the lookup needs: the LV
    // first, then its item tree. If either cannot be loaded the answer is null.
    auto* lv = dynamic_cast<ZRLV*>(db2.LoadObject(m_nu.lv->GetObjId()));
    if (!lv || !lv->GetLVItemTree()) return nullptr;
    // The count itself is not used. Asking for it makes the extension fetch its links, so that the
    // lookup after it can find a link by its id.
    if (auto* e = dynamic_cast<ZRLVNuPosItemExt*>(db2.LookUp(extId))) e->GetNumZuordnungen();
    return db2.LookUp(id);
  };
  // The extension and its two links take the same path, each over a connection of its own, so
  // edits of one pass do not stay in memory for the next.
  for (const ZRPObjId& id : {extId, linkIds[0], linkIds[1]}) {
    auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    ZRPersistent* loaded = reload(*second, id);
    ASSERT_NE(loaded, nullptr);
    // Names the class of the record in a failure message, since the loop runs the same checks for
    // two classes.
    SCOPED_TRACE(loaded->GetClassName());
    auto* lv = dynamic_cast<ZRLV*>(second->LookUp(m_nu.lv->GetObjId()));
    // A change of a link marks its extension, which writes its links.
    if (auto* link = dynamic_cast<ZRLVNuPosItemZuordnung*>(loaded)) link->SetModified(1);
    RoundTripOptions options;
    // An amount that needs a currency with it, so the value is given here in the form of amount,
    // tab and currency.
    options.use["RUECKKOSTEINH"] = RtValue::OfText("3.5\tEUR");
    // The first column of the extension carries no value: always written empty.
    options.expect["DUMMY"] = RtValue::OfText("");
    EXPECT_EQ(RoundTrip(loaded, lv, reload, options), "");
  }
}

TEST_F(NuLinks, AReferenceToARowThatIsGoneReadsNullAndForgetsItsKey) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRLV* gone = m_project.AddAnyLV(LvKind::Plain, "weg");
  ZRLVNuPosItemZuordnung* link = NewLink();
  link->SetSourceLv(gone);
  // The cost type stays in the database and serves as the counterpart: a lost source LV must not
  // affect the other reference of the same link.
  link->SetSourceKostenart(m_costType);
  // The order matters. The LV gets its row, the link is saved naming it, and then the LV is
  // deleted and saved again. The stored link is left with a key that leads nowhere.
  ASSERT_EQ(db->Save(gone), 1);
  ASSERT_EQ(db->Save(m_nu.lv), 1);
  const ZRPObjId linkId = link->GetObjId(), extId = m_pos->GetNuPosExt()->GetObjId();
  gone->SetDeleted(1);
  ASSERT_EQ(db->Save(gone), 1);

  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<ZRLV*>(second->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  auto* ext = dynamic_cast<ZRLVNuPosItemExt*>(second->LookUp(extId));
  ASSERT_NE(ext, nullptr);
  ASSERT_EQ(ext->GetNumZuordnungen(), 1);
  auto* back = dynamic_cast<ZRLVNuPosItemZuordnung*>(second->LookUp(linkId));
  ASSERT_NE(back, nullptr);
  // Has to come before the first GetSourceLv: up to then the loaded link still carries the stored
  // key, and that call is what drops it.
  EXPECT_NE(CaptureColumns(back).at("LVQREF").kind, RtValue::Null);
  EXPECT_EQ(back->GetSourceLv(), nullptr);
  EXPECT_NE(back->GetSourceKostenart(), nullptr);
  // The key is forgotten: the row the link writes now names no source LV.
  const auto columns = CaptureColumns(back);
  EXPECT_EQ(columns.at("LVQREF").kind, RtValue::Null);
  EXPECT_NE(columns.at("LVQKASREF").kind, RtValue::Null);
}

TEST(NuClasses, RegisteredUnderTheirBaseWithTheirNumbers) {
  struct Case {
    const char *name, *base;
    unsigned short number;
  };
  const Case cases[] = {
      {"ZRLVNachUnternehmer", "ZRLV", 2415},           {"ZRLvNuGeneralie", "ZRPrjItem", 15993},
      {"ZRLVNUGroup", "ZRLVGroup", 12758},             {"ZRLVNuPosItemExt", "ZRPrjItem", 3676},
      {"ZRLVNuPosItemZuordnung", "ZRPrjItem", 3687},   {"ZRLVNUPosition", "ZRLVPosition", 12759},
      {"ZRLvNuEpAnteilDefinition", "ZRPrjItem", 15440}, {"ZRLvNuEpAnteil", "ZRPrjItem", 15413},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(theClassManager.GetNumber(c.name), c.number) << c.name;
    // A missing base name is compared as an empty text, which matches no row of the table, so a
    // class without a registered base fails the check.
    const char* base = theClassManager.GetBaseClassName(c.name);
    EXPECT_STREQ(base ? base : "", c.base) << c.name;
  }
}

}  // namespace subcontract_nu_position_link_test
