// The LV field interface: construction and dictionaries, header rows and id
// ranges, number, text, object and currency fields with their events, the
// values per main cost type, refusals of bad rows and ids, and the refusal of
// writes to a locked position.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

#include "common/CostFixture.h"
#include "common/StructuralFixture.h"
#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "fields/ZRLVInterface.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVTextPosition.h"
#include "reports/ZRLVReportInterface.h"

namespace korvel::test::fields_field_interface_test {
namespace {

// Short name for the action most writes fire. FiredAction parameters are long, so comparisons with
// them cast it.
constexpr unsigned kMust = ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN;

// Adds a text position to the cost fixture's LV, as an item kind that refuses several fields, and
// offers short forms for reads. The tests check the returned status as well as the value.
class FieldInterfaceTest : public CostFixture {
 protected:
  FieldInterfaceTest() {
    m_fields = m_lv->GetLVInterface();
    m_text = new ZRLVTextPosition;
    m_lv->GetLVItemTree()->AddChild(m_group, m_text);
  }
  // A row is an object plus a key. Key 0 means the plain object; other keys select a header row
  // when the object is null, a comparison row, or the GLD leaf under which the item is shown.
  ZRRowId Row(ZRModelObject* object, std::uintptr_t key = 0) { return ZRRowId(object, key); }
  // Returns the status of the read and puts the value into out. The type of out picks the
  // overload, here the number one. Wherever the tests check the value along with status 1, it has
  // been emptied.
  int Read(ZRModelObject* object, unsigned id, ZRNumber& out, std::uintptr_t key = 0) {
    return m_fields->GetFieldValue(Row(object, key), id, out);
  }
  int ReadText(ZRModelObject* object, unsigned id, ZRString& out, std::uintptr_t key = 0) {
    return m_fields->GetFieldValue(Row(object, key), id, out);
  }
  // The dictionary sizes in table order.
  static std::vector<int> DictionarySizes() {
    using I = ZRLVInterface;
    // The order must match kSizes, since the two vectors are compared position by position.
    return {I::GetNumberDictItem().GetCount(),
            I::GetFormulaNumberDictItem().GetCount(),
            I::GetExtNumberDictItem().GetCount(),
            I::GetExtNumber2DictItem().GetCount(),
            I::GetStringDictItem().GetCount(),
            I::GetVoidPtrCObjectDictItem().GetCount(),
            I::GetExtNumberDictKasViewItem().GetCount(),
            I::GetFormulaExtNumberDictKasViewItem().GetCount(),
            I::GetStringDictKasViewItem().GetCount(),
            I::GetVoidPtrCObjectDictKasViewItem().GetCount(),
            I::GetNumberDictBasisIpd().GetCount(),
            I::GetFormulaNumberDictBasisIpd().GetCount(),
            I::GetStringDictBasisIpd().GetCount(),
            I::GetVoidPtrCObjectDictBasisIpd().GetCount()};
  }
  // Locks m_pos2 through a second connection to the saved project.
  std::unique_ptr<ZRDatabase> LockPos2() {
    // Saving comes first, because the second connection loads the position by its object id from
    // the stored project. The lock is taken on that second copy, so m_pos2 itself is locked by
    // someone else. The caller keeps the returned connection while it tries its writes.
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* other = dynamic_cast<ZRPersistent*>(db2->LoadObject(m_pos2->GetObjId()));
    // EXPECT rather than ASSERT, as gtest's ASSERT macros return without a value and cannot be
    // used in a function with a result. The if below therefore guards the null case.
    EXPECT_NE(other, nullptr);
    if (other) {
      EXPECT_NE(other->Lock(nullptr, nullptr, 0, 0), 0);
    }
    return db2;
  }

  ZRLVInterface* m_fields = nullptr;
  ZRLVTextPosition* m_text = nullptr;
};

// Entry counts in the order DictionarySizes returns them: 25 item numbers, 8 item formula numbers,
// and so on down to the 3 object fields of the record table.
const std::vector<int> kSizes = {25, 8, 2, 4, 32, 1, 5, 4, 14, 1, 1, 1, 4, 3};

TEST_F(FieldInterfaceTest, OneInterfacePerLVWithFilledDictionaries) {
  ASSERT_NE(m_fields, nullptr);
  EXPECT_EQ(m_lv->GetLVInterface(), m_fields);
  EXPECT_EQ(m_fields->GetInterfaceId(), 4657u);
  EXPECT_EQ(m_fields->GetBO(), m_lv);
  EXPECT_EQ(m_fields->GetRefObjectDescription(), nullptr);
  EXPECT_EQ(ZRLVInterface::IsInitDone(), 1);
  EXPECT_EQ(DictionarySizes(), kSizes);
  {
    // The tables are reached through static functions and shared by the interfaces. Constructing a
    // second one must not add the entries again, or the counts would double.
    ZRLVInterface second(m_lv);
    EXPECT_EQ(DictionarySizes(), kSizes);
  }
  // This LV kind gets a derived interface but answers with the same interface id, so the id alone
  // does not tell the two apart.
  ZRLV* nu = m_project.AddAnyLV(LvKind::NachUnternehmer, "NU");
  EXPECT_NE(dynamic_cast<ZRLVNUInterface*>(nu->GetLVInterface()), nullptr);
  EXPECT_EQ(nu->GetLVInterface()->GetInterfaceId(), 4657u);
  // The report protocol goes to the report data source: before a band is
  // open no list runs and no row has a level; a field id is always taken.
  ASSERT_NE(m_fields->GetReportInterface(), nullptr);
  EXPECT_EQ(m_fields->GetReportInterface()->GetFieldInterface(), m_fields);
  EXPECT_EQ(m_fields->IsDone(), 1);
  EXPECT_EQ(m_fields->GetLevel(), -1);
  // Goes through the field interface, yet the element is then read from the report interface: the
  // call must have been passed on to it.
  EXPECT_EQ(m_fields->GotoChild(1, nullptr), 1);
  EXPECT_EQ(m_fields->GetReportInterface()->GetCurrentElement(), 1u);
}

// Every entry of a dictionary by (id, getter, setter): the counts are checked
// too, so a missing, stray or read-only-made entry shows.
struct Entry {
  unsigned id;
  bool get;
  bool set;
};
// Compares the id and both flags, so a field that lost only its setter counts as different.
bool operator==(const Entry& a, const Entry& b) { return a.id == b.id && a.get == b.get && a.set == b.set; }
// Lets gtest print an entry in words: the write-only field 7147 appears as "7147 set".
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << e.id << (e.get ? " get" : "") << (e.set ? " set" : "");
}
// True when the entry type has a member named set. Entries of some read-only tables may lack it,
// and naming it directly would not compile for them.
template <class E>
constexpr bool kHasSetter = requires(E e) { e.set; };

// Looks up each expected id and compares its accessors. The count check closes the other
// direction: with distinct ids, an equal count and no missing id, the table has no stray entry.
template <class D>
void ExpectEntries(const D& dict, const std::vector<Entry>& expected) {
  EXPECT_EQ(dict.GetCount(), static_cast<int>(expected.size()));
  for (const Entry& want : expected) {
    const auto* e = dict.Lookup(want.id);
    if (!e) {
      // Reports the missing id and goes on, so that one run shows all differences of a table.
      ADD_FAILURE() << "missing " << want.id;
      continue;
    }
    bool set = false;
    // if constexpr drops the access for entry types without a setter member, and set then stays
    // false. The reference and const have to be stripped first, because dereferencing the pointer
    // yields a const reference.
    if constexpr (kHasSetter<std::remove_cvref_t<decltype(*e)>>) set = e->set != nullptr;
    EXPECT_EQ((Entry{want.id, e->get != nullptr, set}), want);
  }
}
// Expands plain ids into entries with a getter and no setter, which is also what ExpectEntries
// finds for types that have no setter member.
std::vector<Entry> ReadOnly(std::initializer_list<unsigned> ids) {
  std::vector<Entry> out;
  for (unsigned id : ids) out.push_back({id, true, false});
  return out;
}

TEST_F(FieldInterfaceTest, DictionariesHoldTheirEntriesWithGettersAndSetters) {
  using I = ZRLVInterface;
  using V = std::vector<Entry>;
  // G and S mark a getter and a setter, the underscore stands for none. In the tables below only
  // 7147 has no getter.
  constexpr bool G = true, S = true, _ = false;
  ExpectEntries(I::GetNumberDictItem(),
                V{{7147, _, S},  {7592, G, S},  {7848, G, _},  {4454, G, S},  {20593, G, _},
                  {17930, G, S}, {5167, G, S},  {10644, G, S}, {10645, G, S}, {10646, G, _},
                  {5521, G, _},  {11873, G, S}, {5522, G, _},  {2762, G, _},  {9241, G, _},
                  {9365, G, _},  {10670, G, S}, {10575, G, _}, {10671, G, _}, {10669, G, _},
                  {16472, G, S}, {16573, G, S}, {19637, G, S}, {19638, G, S}, {20455, G, S}});
  ExpectEntries(I::GetFormulaNumberDictItem(),
                V{{2827, G, S}, {2828, G, S}, {4855, G, S}, {3642, G, _},
                  {17929, G, S}, {3643, G, S}, {15994, G, S}, {19973, G, S}});
  ExpectEntries(I::GetStringDictItem(),
                V{{16820, G, _}, {14297, G, S}, {15242, G, S}, {2826, G, S},  {21619, G, _}, {21620, G, _},
                  {2824, G, _},  {2825, G, _},  {2830, G, S},  {18005, G, S}, {9911, G, _},  {20064, G, _},
                  {20594, G, _}, {5464, G, _},  {9730, G, _},  {21360, G, _}, {5297, G, _},  {22442, G, _},
                  {7593, G, _},  {9170, G, S},  {10654, G, S}, {19265, G, S}, {19266, G, S}, {19267, G, S},
                  {19268, G, S}, {19269, G, S}, {19270, G, S}, {19271, G, S}, {19272, G, S}, {9228, G, _},
                  {19639, G, _}, {21294, G, S}});
  ExpectEntries(I::GetVoidPtrCObjectDictItem(), V{{2829, G, S}});
  ExpectEntries(I::GetNumberDictBasisIpd(), V{{2826, G, S}});
  ExpectEntries(I::GetFormulaNumberDictBasisIpd(), V{{18317, G, S}});
  ExpectEntries(I::GetStringDictBasisIpd(), V{{18316, G, S}, {12162, G, S}, {12164, G, S}, {12165, G, S}});
  ExpectEntries(I::GetVoidPtrCObjectDictBasisIpd(), V{{2829, G, S}, {12158, G, S}, {12163, G, S}});
  ExpectEntries(I::GetExtNumberDictItem(), ReadOnly({4779, 4782}));
  ExpectEntries(I::GetExtNumber2DictItem(), ReadOnly({3407, 3408, 3412, 20426}));
  ExpectEntries(I::GetExtNumberDictKasViewItem(), ReadOnly({4859, 4864, 9179, 9274, 13468}));
  ExpectEntries(I::GetFormulaExtNumberDictKasViewItem(), ReadOnly({4729, 4857, 5228, 5547}));
  ExpectEntries(I::GetStringDictKasViewItem(), ReadOnly({3266, 4728, 4730, 4784, 5943, 6342, 7299, 9229, 9426,
                                                         9710, 16820, 17607, 20090, 22943}));
  ExpectEntries(I::GetVoidPtrCObjectDictKasViewItem(), ReadOnly({4784}));

  // 2826 is the item's OZ text in one table and the record's OZ number in another.
  ZRLVBasisdatenIpd* record = m_records.front();
  record->SetOz(ZRNumber(17));
  EXPECT_EQ(I::GetStringDictItem().Lookup(2826)->get(*m_pos), m_pos->GetOrdnungsZahl());
  EXPECT_DOUBLE_EQ(I::GetNumberDictBasisIpd().Lookup(2826)->get(*record).ToDouble(), 17);
  // The offer EKT sum that 11873 writes is what its getter (and 5521's) reads.
  I::GetNumberDictItem().Lookup(11873)->set(*m_pos, ZRNumber(42));
  EXPECT_DOUBLE_EQ(I::GetNumberDictItem().Lookup(5521)->get(*m_pos).ToDouble(), 42);
  EXPECT_DOUBLE_EQ(m_pos->GetAngebotsEktSumme().ToDouble(), 42);
  // The write went to m_pos alone; another item must not see it, although both share the same
  // table entry.
  EXPECT_TRUE(m_pos2->GetAngebotsEktSumme().IsEmpty());
}

TEST_F(FieldInterfaceTest, NumberOverloadsAndDatesAndTheShareOfOneGetter) {
  // Gives the field a known value of 4. The formula and the plain overload must then answer the
  // same status 2, while a date asked from this number field gives 1.
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(4)), 0);
  ZRFormulaNumber formula;
  ZRNumber plain;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos), 2827, formula), 2);
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos), 2827, plain), 2);
  EXPECT_DOUBLE_EQ(plain.ToDouble(), 4);
  ZRDate date;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos), 2827, date), 1);
  // 11873 writes what 5521 and 11873 read; 5521 writes nothing.
  m_fields->SetFieldValue(Row(m_pos), 11873, ZRNumber(42));
  m_fields->SetFieldValue(Row(m_pos), 5521, ZRNumber(7));
  for (unsigned id : {5521u, 11873u}) {
    // The write of 7 to 5521 comes after the 42 and must leave no trace: both ids still read 42.
    EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos), id, plain), 8);
    EXPECT_DOUBLE_EQ(plain.ToDouble(), 42);
  }
}

TEST_F(FieldInterfaceTest, HeaderRowsWithoutObject) {
  // A header text is cut at the tab, so the short name of row 4795 is "Erster". The empty string
  // set for 4140 covers the header without any text, which answers 1 instead of 2.
  host::SetResourceString(4795, "Erster\tZweiter");
  host::SetResourceString(4140, "");
  ZRString text;
  const int n = m_lv->GetAnzKart();
  ASSERT_GT(n, 0);
  // A cost-type row beyond the cost structure: empty short name with 2, unit 1.
  EXPECT_EQ(ReadText(nullptr, 4728, text, 45000 + n), 2);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ReadText(nullptr, 4784, text, 45000 + n), 1);
  EXPECT_EQ(ReadText(nullptr, 4728, text, 45000), 2);
  EXPECT_EQ(text, m_lv->GetKartPtr(0)->GetKurzBez());
  EXPECT_EQ(ReadText(nullptr, 4728, text, 4795), 2);
  EXPECT_EQ(text, "Erster");
  EXPECT_EQ(ReadText(nullptr, 4728, text, 4140), 1);
  // Keys from 53000 stand for main cost types; index 0 shows the key text of the first one.
  EXPECT_EQ(ReadText(nullptr, 4730, text, 53000), 2);
  EXPECT_EQ(text, m_lv->GetHKartPtr(0)->GetKas());
  EXPECT_EQ(ReadText(nullptr, 2830, text, 45000), 1);
  EXPECT_EQ(ReadText(nullptr, 4856, text, 45000), 2);
  EXPECT_EQ(ReadText(nullptr, 4856, text, 4795), 1);
  ZRNumber number;
  EXPECT_EQ(Read(nullptr, 2827, number, 45000), 1);
  // A header row has no object to write to. The write answers 0, just as an accepted write does,
  // so the status does not reveal that nothing was stored.
  EXPECT_EQ(m_fields->SetFieldValue(Row(nullptr, 45000), 2830, ZRString("x")), 0);
}

TEST_F(FieldInterfaceTest, UnknownIdsAndRowsAnswerNothingAndChangeNothing) {
  ActionLog log({kMust, ACTION_ITEM_VALUE_CHANGED});
  ZRLVKasViewItem view(m_lv, nullptr, m_lohnLine, m_lohn, m_pos, 0);
  ZRLVBasisdatenIpd* record = m_records.front();
  ZRUnit unrelated;
  // Takes one row of each kind: item, view row, record, an object the interface has no table for,
  // and none at all.
  for (ZRModelObject* object : std::vector<ZRModelObject*>{m_pos, &view, record, &unrelated, nullptr}) {
    // 44999 lies just below the cost-type keys that start at 45000, and 4294967295 is the largest
    // 32-bit value, which would show an overflow in index arithmetic.
    for (unsigned id : {1u, 99999u, 4294967295u, 44999u}) {
      // Outputs start with a value, so the checks prove that a refused read clears them and does
      // not leave the caller's old content.
      ZRString text("x");
      EXPECT_EQ(ReadText(object, id, text), 1) << id;
      EXPECT_EQ(text, "");
      ZRModelObject* found = m_m2;
      EXPECT_EQ(m_fields->GetFieldValue(Row(object), id, found), 1);
      EXPECT_EQ(found, nullptr);
      // Starts with 5 CHF: both the amount and the foreign currency must be gone afterwards, with
      // EUR in its place.
      ZRFormulaCurrencyNumber amount(ZRNumber(5), "CHF");
      EXPECT_EQ(m_fields->GetFieldValue(Row(object), id, amount), 1);
      EXPECT_TRUE(amount.IsEmpty());
      EXPECT_EQ(amount.GetCurrency(), "EUR");
      EXPECT_EQ(m_fields->SetFieldValue(Row(object), id, ZRString("x")), 0);
      EXPECT_EQ(m_fields->SetFieldValue(Row(object), id, m_m2), 0);
    }
  }
  EXPECT_EQ(DictionarySizes(), kSizes);
  EXPECT_TRUE(log.Of(ACTION_ITEM_VALUE_CHANGED).empty());
}

TEST_F(FieldInterfaceTest, IndexesBeyondTheGLDSystemsAndPreviousValueLVsAreRefused) {
  ActionLog log({kMust, ACTION_GLD_VALUES_CHANGED, ACTION_ITEM_VALUE_CHANGED});
  ZRString text("x");
  ZRNumber number(3);
  ZRModelObject* object = m_m2;
  // The ids are a base plus an index: 49005, 50005 and 51005 ask for GLD system 5, and 74003 for
  // previous-value column 3. This LV has none of them, so reads answer 1.
  EXPECT_EQ(ReadText(m_pos, 49005, text), 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos), 50005, object), 1);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Read(m_pos, 51005, number), 1);
  EXPECT_TRUE(number.IsEmpty());
  EXPECT_EQ(ReadText(m_pos, 74003, text), 1);
  // Writes with an index out of range answer 2, unlike the unknown ids in the test above, which
  // answer 0.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos), 49005, ZRString("K1")), 2);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos), 51005, ZRNumber(2)), 2);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos), 74003, ZRString("01.10")), 2);
  // Checked before the text position is written, so it covers the three refused writes only.
  EXPECT_TRUE(log.fired.empty());
  // A GLD key on a text position is refused with 1.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_text), 49000, ZRString("K1")), 1);
}

TEST_F(FieldInterfaceTest, UnitPriceAndEKTSumStatus) {
  ZRNumber value;
  // A position has a unit price and answers 2. The group and m_ipos answer 1 for the same field,
  // so the status depends on the kind of item.
  EXPECT_EQ(Read(m_pos2, 4779, value), 2);
  EXPECT_EQ(Read(m_group, 4779, value), 1);
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_EQ(Read(m_ipos, 4779, value), 1);
  EXPECT_EQ(Read(m_pos2, 4782, value), 8);
  EXPECT_EQ(Read(m_root, 4782, value), 1);
  EXPECT_EQ(Read(m_text, 4782, value), 1);
  // Both id ranges for main cost types answer like the EKT sum, with status 8, even for a position
  // without cost lines of its own.
  for (unsigned id : {47000u, 47001u, 53000u, 53002u}) EXPECT_EQ(Read(m_pos2, id, value), 8) << id;
}

TEST_F(FieldInterfaceTest, WritingTheLVQuantityFiresForTheSubtree) {
  ActionLog log({kMust, ACTION_ITEM_VALUE_CHANGED, ACTION_FIELD_PRICE_CHANGED});
  // The expected events below hold for quantity type 0, so this is checked before the write.
  ASSERT_EQ(m_lv->GetMengenTyp(), 0);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos), 2827, ZRNumber(12)), 0);
  EXPECT_DOUBLE_EQ(ZRNumber(m_pos->GetLVMenge()).ToDouble(), 12);
  // The must-actualize action for the written item encloses the rest. In between, the child hears
  // that its value changed, and then parent and child each get the price event for field 2896.
  const std::vector<FiredAction> expected = {
      {m_lv, kMust, 0, m_pos},
      {m_lv, ACTION_ITEM_VALUE_CHANGED, 0, m_ipos},
      {m_lv, ACTION_FIELD_PRICE_CHANGED, 2896, m_pos},
      {m_lv, ACTION_FIELD_PRICE_CHANGED, 2896, m_ipos},
      {m_lv, kMust, 0, m_pos},
  };
  std::vector<FiredAction> fired;
  // The first pass keeps events sent by the LV, the second keeps those about the two items. What
  // is left can be compared in full, order included.
  for (const FiredAction& f : log.fired)
    if (f.source == m_lv) fired.push_back(f);
  // The LV's own handlers may fire further actions; the interface's come in this order.
  std::vector<FiredAction> own;
  for (const FiredAction& f : fired)
    if (f.data == m_pos || f.data == m_ipos) own.push_back(f);
  EXPECT_EQ(own, expected);

  // Without children: 5674 and 10988 for the item only.
  ActionLog single({kMust, ACTION_ITEM_VALUE_CHANGED, ACTION_FIELD_PRICE_CHANGED});
  m_fields->SetFieldValue(Row(m_pos2), 2827, ZRNumber(3));
  EXPECT_TRUE(single.Of(ACTION_ITEM_VALUE_CHANGED).empty());
  // m_pos2 has no children, so one price event remains and no value-changed event is sent.
  ASSERT_EQ(single.Of(ACTION_FIELD_PRICE_CHANGED).size(), 1u);
  EXPECT_EQ(single.Of(ACTION_FIELD_PRICE_CHANGED)[0].parameter, 2896);
}

TEST_F(FieldInterfaceTest, WritingTheVAQuantityEmptiesTheGroupsLEQuantity) {
  // Start state: the group holds an LE quantity of 5 and the position a VA quantity of 2, both set
  // directly on the items and not through the interface.
  m_group->SetLeMengeNeu(ZRFormulaNumber(ZRNumber(5)), 1, 0);
  ASSERT_FALSE(m_group->GetLeMengeNeu().IsEmpty());
  m_pos2->SetVAMenge(ZRFormulaNumber(ZRNumber(2)), 0);
  m_fields->SetFieldValue(Row(m_pos2), 2828, ZRNumber(2));
  // Writing 2 over 2 is no change, so the group keeps its quantity. The following write of 6
  // differs and empties it.
  EXPECT_FALSE(m_group->GetLeMengeNeu().IsEmpty());
  m_fields->SetFieldValue(Row(m_pos2), 2828, ZRNumber(6));
  EXPECT_TRUE(m_group->GetLeMengeNeu().IsEmpty());
  EXPECT_DOUBLE_EQ(ZRNumber(m_pos2->GetVAMenge()).ToDouble(), 6);
  // A field without setter changes nothing but fires 5674.
  ActionLog log({kMust});
  const ZRNumber before = m_pos2->GetGesamtLVMenge();
  // The write answers 0 although nothing is stored. The test compares the quantity's empty state
  // and then looks for the event.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 7848, ZRNumber(99)), 0);
  EXPECT_EQ(m_pos2->GetGesamtLVMenge().IsEmpty(), before.IsEmpty());
  ASSERT_FALSE(log.Of(kMust).empty());
  EXPECT_EQ(log.Of(kMust)[0].data, m_pos2);
}

TEST_F(FieldInterfaceTest, ValuesPerMainCostTypeMakeAndChangeOneLine) {
  int matIndex = -1;
  // Finds the index of the material cost type, which has to be added to the 47000 and 53000 bases.
  // GetHKartPtr answers null past the last entry, which ends the loop.
  for (int i = 0; m_lv->GetHKartPtr(i); ++i)
    if (m_lv->GetHKartPtr(i) == m_mat) matIndex = i;
  ASSERT_GE(matIndex, 0);
  // There must be no cost tree at first, so that the line found later can only come from the
  // write.
  ASSERT_EQ(m_pos2->GetRealKostenAnsatzTree(), nullptr);
  ActionLog log({kMust, ACTION_KAS_VALUE_CHANGED});
  // Writing a value per main cost type to a position without lines makes one line: 120 becomes its
  // rate in EUR and its quantity is 1, so the product is the value written.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 47000 + matIndex, ZRNumber(120)), 0);
  std::vector<ZRLVKostenAnsatzItem*> lines;
  // Lines also returns the root of the cost tree, which is no real line and would raise the count.
  for (ZRLVKostenAnsatzItem* l : Lines(m_pos2))
    if (!l->IsLVItemKostenAnsatzRoot()) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u);
  ZRLVKostenAnsatzItem* line = lines[0];
  EXPECT_EQ(line->GetKostenArt(), m_mat);
  EXPECT_DOUBLE_EQ(line->GetAnsatz().GetValue().ToDouble(), 120);
  EXPECT_EQ(line->GetAnsatz().GetCurrency(), "EUR");
  EXPECT_DOUBLE_EQ(ZRNumber(line->GetMenge()).ToDouble(), 1);
  ASSERT_FALSE(log.Of(kMust).empty());
  EXPECT_EQ(log.Of(kMust)[0].parameter, static_cast<long>(kMust));
  EXPECT_EQ(log.Of(kMust)[0].data, m_pos2);
  ASSERT_EQ(log.Of(ACTION_KAS_VALUE_CHANGED).size(), 1u);
  EXPECT_EQ(log.Of(ACTION_KAS_VALUE_CHANGED)[0].data, line);

  // The 53000 range writes the quantity. It must find the line made above and change it, giving 3
  // at the same rate of 120, and not add a second line.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 53000 + matIndex, ZRNumber(3)), 0);
  lines.clear();
  for (ZRLVKostenAnsatzItem* l : Lines(m_pos2))
    if (!l->IsLVItemKostenAnsatzRoot()) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(ZRNumber(lines[0]->GetMenge()).ToDouble(), 3);
  EXPECT_DOUBLE_EQ(lines[0]->GetAnsatz().GetValue().ToDouble(), 120);

  // A group row reads its own table and ignores writes.
  ZRNumber value;
  EXPECT_EQ(Read(m_group, 47000 + matIndex, value), 8);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_group), 47000 + matIndex, ZRNumber(5)), 0);
  // The group must not even get an empty cost tree from the ignored write.
  EXPECT_EQ(m_group->GetRealKostenAnsatzTree(), nullptr);
}

TEST_F(FieldInterfaceTest, ALockedPositionRefusesCostEstimateWrites) {
  int matIndex = 0;
  for (int i = 0; m_lv->GetHKartPtr(i); ++i)
    if (m_lv->GetHKartPtr(i) == m_mat) matIndex = i;
  // The line gets quantity 2 and rate 10 before the lock is taken. These are the values that must
  // still be there at the end.
  ZRLVKostenAnsatzItem* leaf = LineOn(m_pos2, m_mat, 2);
  leaf->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  auto db2 = LockPos2();
  // Starts after the set-up, so any event it records would come from one of the refused writes.
  ActionLog log({kMust, ACTION_KAS_VALUE_CHANGED});
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 47000 + matIndex, ZRNumber(120)), 1);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 53000 + matIndex, ZRNumber(9)), 1);
  ZRLVKasViewItem view(m_lv, nullptr, leaf, m_mat, m_pos2, 0);
  // A view row refuses with 0, while the two writes above answer 1. The checks on rate and
  // quantity are therefore what proves the refusal here.
  EXPECT_EQ(m_fields->SetFieldValue(Row(&view), 4732, ZRCurrencyNumber(ZRNumber(77), "EUR")), 0);
  EXPECT_DOUBLE_EQ(leaf->GetAnsatz().GetValue().ToDouble(), 10);
  EXPECT_DOUBLE_EQ(ZRNumber(leaf->GetMenge()).ToDouble(), 2);
  EXPECT_TRUE(log.fired.empty());
}

TEST_F(FieldInterfaceTest, TheOZWriteFormatsAndRefusesDuplicates) {
  ZRStructure* structure = m_lv->GetOZStruktPtr();
  ASSERT_NE(structure, nullptr);
  // The refusals of empty text and of letters depend on a numeric first level.
  ASSERT_TRUE(structure->IsNumeric(0));
  ScriptedAnswers answers(host::IDOK);
  // Empty under a numeric structure: refused, unchanged.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2826, ZRString("")), 2);
  EXPECT_EQ(m_pos2->GetOrdnungsZahl(), "01.20");
  // Letters in a numeric level are refused; only the first 50 characters count.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2826, ZRString("01.2X")), 2);
  // Five characters of OZ and 45 spaces fill the 50 that count; the ten letters after them bring
  // the length to 60. If they were not cut off, the numeric level would refuse the text, as it
  // does with "01.2X".
  ZRString longText = "01.30";
  longText += ZRString(45, ' ');
  longText += "ABCDEFGHIJ";
  ASSERT_EQ(longText.size(), 60u);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2826, longText), 0);
  EXPECT_EQ(m_pos2->GetOrdnungsZahl().substr(0, 2), "01");
  EXPECT_EQ(m_pos2->GetOrdnungsZahl().find('A'), ZRString::npos);
  // Duplicates are refused when the structure demands unique OZs.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos), 2826, ZRString("01.10")), 0);
  // Puts m_pos2 back to its old OZ while uniqueness is still off, so the duplicate check starts
  // from 01.10 and 01.20.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2826, ZRString("01.20")), 0);
  structure->SetUniqueOZ(true);
  const ZRString own = m_pos2->GetOrdnungsZahl();
  // Writing an item's own OZ again must not count as a duplicate: the search has to leave the item
  // itself out, and no message may appear.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2826, own), 0);
  EXPECT_TRUE(answers.ids.empty());
  // 01.10 belongs to m_pos, so this write answers 2, shows message 18586 once and leaves the old
  // OZ in place.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2826, ZRString("01.10")), 2);
  ASSERT_EQ(answers.ids.size(), 1u);
  EXPECT_EQ(answers.ids[0], 18586u);
  EXPECT_EQ(m_pos2->GetOrdnungsZahl(), own);
  // Takes the demand for unique OZs off the structure again at the end of the test.
  structure->SetUniqueOZ(false);
}

TEST_F(FieldInterfaceTest, TextWritesAndTheirEvents) {
  ActionLog log({ACTION_ITEM_VALUE_CHANGED, ACTION_KURZTEXT_CHANGED});
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2830, ZRString("Mauerwerk")), 0);
  ZRString text;
  EXPECT_EQ(ReadText(m_pos2, 2830, text), 2);
  EXPECT_EQ(text, "Mauerwerk");
  EXPECT_EQ(log.Of(ACTION_KURZTEXT_CHANGED).size(), 1u);
  // A non-empty STLB key changes nothing.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 14297, ZRString("K")), 0);
  EXPECT_EQ(ReadText(m_pos2, 14297, text), 2);
  EXPECT_EQ(text, "");
  // The base's refusal ends a text write before anything is done.
  m_fields->SetBaseTextWriteAnswer(0);
  // The refused write also answers 0; only the unchanged short text shows that it stopped early.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2830, ZRString("Beton")), 0);
  // Must be set back before the object write and the reads that follow, which expect the normal
  // path.
  m_fields->SetBaseTextWriteAnswer(1);
  EXPECT_EQ(m_pos2->GetKurzText(), "Mauerwerk");
  // Object writes fire 5047.
  const std::size_t before = log.Of(ACTION_ITEM_VALUE_CHANGED).size();
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2829, m_m2), 0);
  EXPECT_EQ(m_pos2->GetEinheit(), m_m2);
  EXPECT_EQ(log.Of(ACTION_ITEM_VALUE_CHANGED).size(), before + 1);
  ZRModelObject* unit = nullptr;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos2), 2829, unit), 2);
  EXPECT_EQ(unit, m_m2);
  // An object field can also be read as text and then gives the unit's name.
  EXPECT_EQ(ReadText(m_pos2, 2829, text), 2);
  EXPECT_EQ(text, "m2");
}

// An LV whose previous-value LV and look-up are given by the test.
class LookupLv : public ZRLV {
 public:
  // Adds an LV only when the test has set one, so the default is an LV without previous-value
  // columns.
  void GetVorwertArray(ZRLV*, ZRPtrArray<ZRLV*>& array, int) override {
    if (vorwertLv) array.Add(vorwertLv);
  }
  // Knows a single OZ, 99.10, in a single LV. Anything else gives null, which is how the test
  // brings about the not-found case.
  ZRLVPosition* GetVorwertItemPtr(ZRLV* lv, const ZRString& oz) override {
    return lv == vorwertLv && oz == "99.10" ? found : nullptr;
  }
  ZRLV* vorwertLv = nullptr;
  ZRLVPosition* found = nullptr;
};

TEST_F(FieldInterfaceTest, PreviousValueColumns) {
  LookupLv lv;
  ItemTree tree(&lv);
  ZRLVPosition* pos = tree.AddPosition(tree.Root(), "01.10");
  ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  ItemTree vwTree(vw);
  ZRLVPosition* source = vwTree.AddPosition(vwTree.Root(), "99.10");
  lv.vorwertLv = vw;
  lv.found = source;
  ZRLVInterface* fields = lv.GetLVInterface();
  ScriptedAnswers answers(host::IDOK);
  ActionLog log({4171, ACTION_VORWERT_ASSIGNED, ACTION_VORWERT_CHANGED, kMust, 4924});
  // Column 0 exists, but its LV has no item 77.77. The user gets message 6704, no action fires,
  // and the status is still 0.
  EXPECT_EQ(fields->SetFieldValue(Row(pos), 74000, ZRString("77.77")), 0);
  ASSERT_EQ(answers.ids.size(), 1u);
  EXPECT_EQ(answers.ids[0], 6704u);
  EXPECT_TRUE(log.fired.empty());
  // Field 2855 names no previous-value LV.
  EXPECT_EQ(fields->SetFieldValue(Row(pos), 2855, ZRString("99.10")), 2);

  EXPECT_EQ(fields->SetFieldValue(Row(pos), 74000, ZRString("99.10")), 0);
  std::vector<unsigned> ids;
  for (const FiredAction& f : log.fired)
    if (f.source == &lv) ids.push_back(f.id);
  // The order is part of the check: 4171 comes first, and 7440 comes twice, once before the
  // must-actualize action and once at the end. Events from other sources were filtered out above.
  EXPECT_EQ(ids, (std::vector<unsigned>{4171, 6005, 7440, kMust, 4924, 7440}));
  EXPECT_EQ(pos->GetVorwert(), source);
  ZRString text;
  // A referenced previous value is marked by status 4 and a plain one by 2; the text is the same
  // in both cases.
  EXPECT_EQ(fields->GetFieldValue(Row(pos), 74000, text), pos->IsVorwertReferenced() ? 4 : 2);
  EXPECT_EQ(text, "99.10");
  // An item without previous value reads the column empty with 2.
  ZRLVPosition* other = tree.AddPosition(tree.Root(), "01.20");
  EXPECT_EQ(fields->GetFieldValue(Row(other), 74000, text), 2);
  EXPECT_EQ(text, "");
  // Cuts the link to source before the local trees go out of scope. The qualified name calls this
  // class's own version and bypasses an override.
  pos->ZRLVLeistungsItem::SetVorwertPtr(nullptr, 0);
  // Done while the local LV is still alive; fields is not used after this call.
  lv.ResetLVInterface();
}

TEST_F(FieldInterfaceTest, CurrencyFields) {
  ZRCurrencyNumber amount;
  // An id the currency overload does not know gives an empty amount, with EUR as its currency.
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos2), 31337, amount), 1);
  EXPECT_TRUE(amount.IsEmpty());
  EXPECT_EQ(amount.GetCurrency(), "EUR");
  // A row over a line without rate shows the rate taken from elsewhere.
  ZRLVKostenAnsatzItem* leaf = LineOn(m_pos2, m_nu, 1);
  ZRLVKasViewItem view(m_lv, nullptr, leaf, m_nu, m_pos2, 0);
  // The line on m_pos2 has no rate of its own. Status 4 tells the grid that the value shown is not
  // stored on this line.
  EXPECT_EQ(m_fields->GetFieldValue(Row(&view), 4732, amount), 4);
  // Total of a group: none 1, with flag 48 2, without 32.
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_group), 23087, amount), 1);
  m_group->SetTotalSUM(ZRCurrencyNumber(ZRNumber(500), "EUR"));
  ASSERT_FALSE(m_group->GetTotalSUM().IsEmpty());
  {
    EXPECT_EQ(m_fields->GetFieldValue(Row(m_group), 23087, amount), m_group->GetFlag(48) ? 2 : 32);
    EXPECT_DOUBLE_EQ(amount.GetValue().ToDouble(), 500);
  }
  // A fixed unit price on a group changes and fires nothing.
  ActionLog log({kMust, ACTION_FIELD_PRICE_CHANGED});
  // Answers 0 like the write to the position below, so the empty log is what shows that the group
  // ignored the price.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_group), 2890, ZRCurrencyNumber(ZRNumber(9), "EUR")), 0);
  EXPECT_TRUE(log.fired.empty());
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 2890, ZRCurrencyNumber(ZRNumber(9), "EUR")), 0);
  std::vector<long> parameters;
  for (const FiredAction& f : log.Of(ACTION_FIELD_PRICE_CHANGED)) parameters.push_back(f.parameter);
  // One written unit price sends two price events, 3944 before 9639, and the comparison checks
  // that order.
  EXPECT_EQ(parameters, (std::vector<long>{3944, 9639}));
  ASSERT_FALSE(log.Of(kMust).empty());
  EXPECT_EQ(log.Of(kMust)[0].data, m_pos2);
}

TEST_F(FieldInterfaceTest, ViewRowsThroughTheInterface) {
  ZRLVKostenAnsatzItem* leaf = LineOn(m_pos2, m_lohn, 2.5);
  ZRLVKasViewItem view(m_lv, nullptr, leaf, m_lohn, m_pos2, 0);
  ZRNumber value;
  EXPECT_EQ(m_fields->GetFieldValue(Row(&view), 13468, value), leaf->GetMenge().GetRawStatus());
  EXPECT_DOUBLE_EQ(value.ToDouble(), 150);
  EXPECT_EQ(m_fields->GetFieldValue(Row(&view), 4729, value), leaf->GetMenge().GetRawStatus());
  EXPECT_DOUBLE_EQ(value.ToDouble(), 2.5);
  ZRString text;
  EXPECT_EQ(ReadText(&view, 4730, text), 4);
  EXPECT_EQ(text, "LOHN");
  EXPECT_EQ(m_fields->SetFieldValue(Row(&view), 9229, ZRString("Notiz")), 0);
  EXPECT_EQ(ReadText(&view, 9229, text), 2);
  EXPECT_EQ(text, "Notiz");
  ZRModelObject* unit = m_m2;
  // unit starts as m_m2, so the null result shows that the read has overwritten it. Here status 4
  // comes along with no object.
  EXPECT_EQ(m_fields->GetFieldValue(Row(&view), 4784, unit), 4);
  EXPECT_EQ(unit, nullptr);
  // A virtual row refuses the rate written through the interface.
  ZRLVKasViewItem virtualRow(m_lv, nullptr, m_matLine, m_mat, m_pos, 0);
  m_fields->SetFieldValue(Row(&virtualRow), 4732, ZRCurrencyNumber(ZRNumber(77), "EUR"));
  // An empty rate or one other than 77 is accepted: the test only says that the written value must
  // not arrive on the line.
  EXPECT_TRUE(m_matLine->GetAnsatz().IsEmpty() || m_matLine->GetAnsatz().GetValue().ToDouble() != 77);
}


// A GLD system whose tree holds one item under one leaf of one group.
class TestGldTree : public ZRGLDTree {
 public:
  // Hands out the leaves for the holder alone. Null for other items is the case in which an item
  // is not part of the GLD system.
  ZRPtrArray<ZRGLDItem*>* GetGroupItemArrayForLVItem(ZRLVItem* item) override {
    return item == holder ? &leaves : nullptr;
  }
  // Adds the group and returns the settable answer, so a test can check that the caller takes any
  // non-zero result as found and does not insist on 1.
  int GetGroupItemArrayForLVItem(ZRLVItem* item, ZRPtrArray<ZRGLDGroupItem*>& groups) override {
    if (item != holder) return 0;
    groups.Add(&group);
    return answer;
  }
  ZRGLDItem* GetItem(const ZRString& key) override { return key == group.GetKeyValue() ? &group : nullptr; }
  // Records the key instead of moving anything, so the test can see which group a write asked for.
  void ConnectGLDLVPos(ZRLVItem*, const ZRString& key) override { connected.push_back(key); }
  ZRLVItem* holder = nullptr;
  int answer = 1;  // a tree may answer the number of groups instead
  ZRPtrArray<ZRGLDItem*> leaves;
  ZRGLDGroupItem group;
  std::vector<ZRString> connected;
};

// Ties the hand-made tree to a GLD system that can be added to the LV's aggregate.
class TestGld : public ZRGLD {
 public:
  ZRGLDTree* GetTree() override { return &tree; }
  TestGldTree tree;
};

TEST_F(FieldInterfaceTest, TheGLDViewScalesAndSuppresses) {
  auto* gld = new TestGld;
  gld->SetName("G");
  gld->SetSourceBO(gld);
  ZRGLDPosItem leaf;
  // A share of 50 and a conversion factor of 2 belong to the leaf. The leaf is a local object and
  // the tree keeps only its address.
  leaf.SetAnteil(ZRNumber(50));
  leaf.SetUmrechnungEinheit(ZRNumber(2));
  gld->tree.holder = m_pos2;
  gld->tree.leaves.Add(&leaf);
  gld->tree.group.SetKeyValue("K1");
  gld->tree.group.SetEinh(m_m2);
  m_lv->GetGLDAggr().Add(gld);
  m_pos2->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
  ZRString text;
  ZRModelObject* unit = nullptr;
  ZRNumber value;
  EXPECT_EQ(ReadText(m_pos2, 49000, text), 2);
  EXPECT_EQ(text, "K1");
  gld->tree.answer = 2;
  // Clears the text from the first read, so that K1 must come from the second read, with the
  // answer now 2.
  text.Empty();
  EXPECT_EQ(ReadText(m_pos2, 49000, text), 2);
  EXPECT_EQ(text, "K1");
  gld->tree.answer = 1;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_pos2), 50000, unit), 2);
  EXPECT_EQ(unit, m_m2);
  EXPECT_EQ(Read(m_pos2, 51000, value), 2);
  EXPECT_DOUBLE_EQ(value.ToDouble(), 2);
  // Writing the conversion factor and the group key (no GLD active).
  ActionLog log({ACTION_GLD_VALUES_CHANGED});
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 51000, ZRNumber(3)), 0);
  // The write through the item ends on the leaf, since the factor belongs to the item's place in
  // the group.
  EXPECT_DOUBLE_EQ(leaf.GetUmrechnungEinheit().ToDouble(), 3);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_pos2), 49000, ZRString("K2")), 0);
  // The key write goes out as a request to connect the item with group K2; the group's own key
  // stays K1.
  EXPECT_EQ(gld->tree.connected, (std::vector<ZRString>{"K2"}));
  EXPECT_EQ(log.Of(ACTION_GLD_VALUES_CHANGED).size(), 2u);
  // Undoes the 3 written above, because the scaled quantity read below is worked out for a factor
  // of 2.
  leaf.SetUmrechnungEinheit(ZRNumber(2));

  gld->SetActive(1);
  // Both steps come before the check: the system is marked active, and the LV is told which system
  // to use.
  m_lv->SetActiveGLDPtr(gld);
  ASSERT_EQ(m_lv->GetActiveGLD(), gld);
  // In a GLD view the row key is the address of the leaf as an integer. It tells apart the rows of
  // one item that stands under several groups.
  const auto leafKey = reinterpret_cast<std::uintptr_t>(&leaf);
  EXPECT_EQ(Read(m_pos2, 2827, value, leafKey), 8);
  // The figures fit 10 × 50 percent × 2 = 10, the same number as the item's own quantity. Status 8
  // instead of the 2 of a plain read marks it as a computed value.
  EXPECT_DOUBLE_EQ(value.ToDouble(), 10);
  // A key that is none of the item's leaves shows nothing.
  EXPECT_EQ(Read(m_pos2, 2827, value, 0x12345678), 1);
  // The leaf is real but belongs to m_pos2. The tree answers null for m_pos, so nothing is shown.
  EXPECT_EQ(Read(m_pos, 2827, value, leafKey), 1);
  // A position with children shows no values per main cost type.
  EXPECT_EQ(Read(m_pos, 47000, value), 1);
  EXPECT_EQ(Read(m_pos, 5521, value), 1);
  EXPECT_EQ(Read(m_pos2, 47000, value), 8);
  // Takes the active system off the LV again before leaf, a local object, is gone.
  m_lv->SetActiveGLDPtr(nullptr);
}

TEST_F(FieldInterfaceTest, ComparisonRowsAndReadsThatSwitchTheMode) {
  ZRNumber value;
  // Without a source item every number field is empty.
  EXPECT_EQ(Read(m_pos2, 6901, value, ROWKEY_VERGLEICH_WERT), 1);
  // Comparison rows need a source item to compare with; from here on m_pos is the one for m_pos2.
  m_pos2->SetOrgLeistItem(m_pos);
  for (std::uintptr_t key : {ROWKEY_VERGLEICH_WERT, ROWKEY_VERGLEICH_DIFF, ROWKEY_VERGLEICH_PROZENT}) {
    // These three fields stay empty in each of the three comparison rows, even with a source item.
    for (unsigned id : {2827u, 4779u, 4780u}) EXPECT_EQ(Read(m_pos2, id, value, key), 1) << id << " " << key;
  }
  EXPECT_EQ(Read(m_pos2, 47000, value, ROWKEY_VERGLEICH_PROZENT), 1);
  // With a source item the difference row can show a value, while the percent row above still
  // answers 1 for the same field.
  EXPECT_EQ(Read(m_pos2, 47000, value, ROWKEY_VERGLEICH_DIFF), 8);
  EXPECT_EQ(Read(m_pos2, 6901, value, ROWKEY_VERGLEICH_WERT), 8);
  // Fields that ignore the key read the item's own value.
  m_pos2->SetFreeNumber(ZRFormulaNumber(ZRNumber(5)));
  // The free number ignores the row key, so the difference row shows the item's own 5 with the
  // plain status 2.
  EXPECT_EQ(Read(m_pos2, 23800, value, ROWKEY_VERGLEICH_DIFF), 2);
  EXPECT_DOUBLE_EQ(value.ToDouble(), 5);
  m_pos2->SetOrgLeistItem(nullptr);
  // Reads that need calculation mode 1 put the LV's mode back.
  m_lv->SetCalculationMode(0);
  for (unsigned id : {21602u, 21603u, 5522u, 2762u, 21493u}) {
    Read(m_pos2, id, value);
    // The values themselves are not checked. A read that left mode 1 behind would change how the
    // LV calculates from then on.
    EXPECT_EQ(m_lv->GetCalculationMode(), 0) << id;
  }
}


TEST_F(FieldInterfaceTest, TheVariantPartnerHearsOfAWrite) {
  // Links the two positions as variants before the log starts, so the link itself is not recorded.
  m_pos2->SetVariantpos(m_pos, 0);
  ASSERT_TRUE(m_pos2->HasVariantpos());
  ActionLog log({kMust});
  m_fields->SetFieldValue(Row(m_pos2), 2827, ZRNumber(8));
  bool partner = false;
  // The written item fires the same action for itself, so the loop looks for at least one event
  // about the partner and does not count them.
  for (const FiredAction& f : log.Of(kMust)) partner = partner || f.data == m_pos;
  EXPECT_TRUE(partner);
  // Removes the link so that the fixture ends without a variant pair.
  m_pos2->SetVariantpos(nullptr, 0);
}

// Runs the same cost fixture on a previous-value LV, as the formula handling is tested for this LV
// kind.
class VorwertFieldInterfaceTest : public CostFixture {
 protected:
  VorwertFieldInterfaceTest() : CostFixture(LvKind::Vorwert) {}
};

TEST_F(VorwertFieldInterfaceTest, TheLVQuantityFormulaIsEvaluatedWithTheItem) {
  ASSERT_TRUE(m_lv->IsVorwertLV());
  ZRFormulaNumber quantity;
  // Only the formula text is given, no value. The write has to work out 2*3 = 6 and still keep the
  // formula, which both checks at the end demand.
  quantity.SetFormulaText("2*3");
  EXPECT_EQ(m_lv->GetLVInterface()->SetFieldValue(ZRRowId(m_pos2), 2827, quantity), 0);
  EXPECT_DOUBLE_EQ(ZRNumber(m_pos2->GetLVMenge()).ToDouble(), 6);
  EXPECT_TRUE(m_pos2->GetLVMenge().HasFormula());
}

}  // namespace
}  // namespace korvel::test::fields_field_interface_test
