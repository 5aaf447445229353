// Associations, aggregates, sets and multiple fields.

#include <gtest/gtest.h>

#include "common/ScratchDir.h"
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRBag.h"
#include "support/ZRHash.h"
#include "support/ZRPtrArray.h"

namespace platform_assoc_test {


namespace {
// Counts TAPart destructor runs, which lets tests see when an object really dies rather than being
// only marked as deleted.
int g_destroyed = 0;
}

class TAPart;

// Carries one member for each kind of relation under test. m_back and m_loose take no part in
// DoDataExchange, so the tests use them in memory only.
class TAHolder : public ZRBO {
  ZR_DECLARE_DYNCREATE(TAHolder)
 public:
  ZRString m_name;
  ZRDbAssoc<TAPart> m_ref;
  // With 1 as second argument the association does not count as a hold on its object, unlike
  // m_ref.
  ZRDbAssoc<TAPart, 1> m_back;
  ZRDbAggr<TAPart> m_owned;
  ZRDbAggrSet<TAPart> m_parts{this};
  ZRDbAssocSet<TAPart> m_loose{this};
  ZRMultipleField<ZRDbAssoc<TAPart, 0>> m_stages;

  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    dx.Exchange("TAHOLDER", "NAME", "m_name", m_name, m_classId);
    m_ref.HandleKeytabThis(dx, "TAHOLDER", "REFID", "TAPart", "m_ref", nullptr, this, m_classId);
    m_owned.HandleKeytabThis(dx, "TAHOLDER", "OWNEDID", "TAPart", "m_owned", nullptr, this, m_classId);
    // A set has no column in TAHOLDER. It is found through the child's m_foreignKey, so this
    // string has to match the name TAPart exchanges for its HOLDERREF column.
    m_parts.HandleKeytabFor(dx, "TAPart", "m_foreignKey", nullptr, this, "m_parts", 0, 0, -1);
    m_stages.HandleAssocDataExchange(dx, "TAHOLDER", "STAGES", "m_stages", this, m_classId, 0, 1,
                                     PartClassId());
  }
  // Defined below TAPart, because TAPart is only forward declared here and its ClassId() cannot be
  // called yet.
  static unsigned short PartClassId();
};
ZR_IMPLEMENT_DYNCREATE(TAHolder, ZRBO, 61211)

class TAPart : public ZRBOItem {
  ZR_DECLARE_DYNCREATE(TAPart)
 public:
  ~TAPart() override { ++g_destroyed; }
  ZRString m_name;
  // Points back at the owner without holding it. A counted reference here would make owner and
  // child keep each other alive.
  ZRDbAssoc<ZRBO, 1> m_foreignKey;
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBOItem::DoDataExchange(dx);
    m_foreignKey.HandleKeytabThis(dx, "TAPART", "HOLDERREF", "ZRBO", "m_foreignKey", nullptr, this, m_classId);
    dx.Exchange("TAPART", "NAME", "m_name", m_name, m_classId);
  }
};
ZR_IMPLEMENT_DYNCREATE(TAPart, ZRBOItem, 61212)
unsigned short TAHolder::PartClassId() { return TAPart::ClassId(); }

namespace {

// The new part starts with a count of 0. The caller hands it to an association or set, which takes
// the first hold, or must delete it itself.
TAPart* NewPart(const char* name) {
  auto* p = new TAPart;
  p->m_name = name;
  return p;
}

class AssocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is global and carries over from test to test, so each one starts it at zero.
    g_destroyed = 0;
    m_path = m_dir.Path() + "/project.kvp";
  }
  korvel::test::ScratchDir m_dir;
  std::string m_path;
};

}  // namespace

TEST_F(AssocTest, ReferenceAssignmentCountsHolds) {
  TAHolder h;
  TAPart* a = NewPart("a");
  TAPart* b = NewPart("b");
  // Without this hold, setting m_ref to null further down would take b's count to 0 and destroy
  // it, as happens to a.
  b->IncrRefCounter();  // the test's own hold

  h.m_ref = a;
  EXPECT_EQ(a->GetRefCounter(), 1);
  EXPECT_EQ(h.m_ref.Get(), a);
  h.m_ref = a;  // the same object: nothing changes
  EXPECT_EQ(a->GetRefCounter(), 1);

  // The old object is released and the new one held in one assignment: a falls from 1 to 0 and
  // dies, b rises from 1 to 2.
  h.m_ref = b;  // a loses its only hold
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_EQ(b->GetRefCounter(), 2);
  EXPECT_EQ(h.m_ref.GetClassId(), TAPart::ClassId());

  // Null clears the class id and object id along with the pointer, so nothing is left from which b
  // could be loaded again.
  h.m_ref = nullptr;
  EXPECT_EQ(b->GetRefCounter(), 1);
  EXPECT_EQ(h.m_ref.Get(), nullptr);
  EXPECT_EQ(h.m_ref.GetClassId(), 0);
  EXPECT_TRUE(korvel::pid::IsNull(h.m_ref.GetObjId()));

  // A back reference leaves the counts alone, also when set to null.
  h.m_back = b;
  EXPECT_EQ(b->GetRefCounter(), 1);
  h.m_back = nullptr;
  EXPECT_EQ(b->GetRefCounter(), 1);
  EXPECT_EQ(g_destroyed, 1);
  b->Delete();
  EXPECT_EQ(g_destroyed, 2);
}

TEST_F(AssocTest, CopiesShareOneDescriptionAndObject) {
  TAHolder h;
  TAPart* a = NewPart("a");
  h.m_ref = a;
  {
    ZRDbAssoc<TAPart> copy(h.m_ref);
    ZRDbAssoc<TAPart> assigned;
    assigned = h.m_ref;
    EXPECT_EQ(copy.Get(), a);
    EXPECT_EQ(assigned.Get(), a);
    EXPECT_EQ(copy.GetDescription(), h.m_ref.GetDescription());
    // Three associations refer to a, yet its count is 1, because the shared description takes the
    // hold and not each member.
    EXPECT_EQ(a->GetRefCounter(), 1);
  }
  EXPECT_EQ(g_destroyed, 0);  // the description lives while a member refers to it
  EXPECT_EQ(h.m_ref.Get(), a);
}

TEST_F(AssocTest, SetAddsOnceAndNeverLoadedSetCountsZero) {
  TAHolder h;
  EXPECT_EQ(h.m_parts.GetCount(), 0);
  ASSERT_NE(h.m_parts.GetDescription(), nullptr);
  EXPECT_NE(h.m_parts.GetDescription()->GetPool(), nullptr);  // an empty pool, nothing loaded

  TAPart* a = NewPart("a");
  h.m_parts.Add(a);
  h.m_parts.Add(a);
  EXPECT_EQ(h.m_parts.GetCount(), 1);
  EXPECT_EQ(a->GetRefCounter(), 1);
  h.m_loose.Add(a);
  // Each set takes a hold of its own, so membership in both gives a count of 2.
  EXPECT_EQ(a->GetRefCounter(), 2);
  h.m_loose.Remove(a);  // an association set lets go
  EXPECT_EQ(a->GetRefCounter(), 1);
  EXPECT_FALSE(a->IsDeleted());

  // Removal from the aggregate only marks the part. The object stays alive, which is why it can be
  // read and added again below.
  h.m_parts.Remove(a);  // an aggregate marks the child for deletion
  EXPECT_TRUE(a->IsDeleted());
  EXPECT_EQ(h.m_parts.GetCount(), 0);
  h.m_parts.Add(a);  // taken back before a save
  EXPECT_FALSE(a->IsDeleted());
  EXPECT_EQ(h.m_parts.GetCount(), 1);
  EXPECT_EQ(a->GetRefCounter(), 1);

  ZRDbAssocSetIterator<TAPart> it(h.m_parts);
  int n = 0;
  for (it.Reset(); !it.IsDone(); it.Next()) {
    EXPECT_EQ(it.Current(), a);
    ++n;
  }
  EXPECT_EQ(n, 1);
}

TEST_F(AssocTest, UnloadableReferenceAnswersNullAndForgetsItsId) {
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* h = new TAHolder;
    h->IncrRefCounter();
    h->m_ref = NewPart("gone soon");
    db->Save(h);
    id = h->GetObjId();
    h->Delete();
  }
  {
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    // Deleting the rows behind the library's back leaves the holder's REFID pointing at a part
    // that no longer exists.
    sqlite3_exec(raw, "DELETE FROM TAPART", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  auto db = ZRDatabase::Open(m_path);
  auto* h = dynamic_cast<TAHolder*>(db->LoadObject(id));
  ASSERT_NE(h, nullptr);
  // Loading the holder brings in only the stored id; the missing part is noticed by the first
  // Get(), which then clears the id. The second Get() has to answer null without one.
  EXPECT_TRUE(korvel::pid::IsValid(h->m_ref.GetObjId()));
  EXPECT_EQ(h->m_ref.Get(), nullptr);
  EXPECT_TRUE(korvel::pid::IsNull(h->m_ref.GetObjId()));
  EXPECT_EQ(h->m_ref.Get(), nullptr);
}

TEST_F(AssocTest, RemovedAndReplacedChildrenAreGoneAfterReload) {
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* h = new TAHolder;
    h->IncrRefCounter();
    h->m_owned = NewPart("first");
    TAPart* keep = NewPart("keep");
    TAPart* drop = NewPart("drop");
    h->m_parts.Add(keep);
    h->m_parts.Add(drop);
    db->Save(h);
    // Only keep and drop are counted. The part in m_owned is linked through the holder's OWNEDID
    // column, not through its own HOLDERREF.
    EXPECT_EQ(db->RefExist("TAPART", "HOLDERREF", h->GetObjId()), 2);

    h->m_parts.Remove(drop);
    // The pointer is fetched before the replacement, since m_owned no longer leads to the old part
    // afterwards.
    TAPart* first = h->m_owned.Get();
    h->m_owned = NewPart("second");
    EXPECT_TRUE(first->IsDeleted());
    db->Save(h);
    id = h->GetObjId();
    h->Delete();
  }
  auto db = ZRDatabase::Open(m_path);
  auto* h = dynamic_cast<TAHolder*>(db->LoadObject(id));
  ASSERT_NE(h, nullptr);
  std::vector<TAPart*> parts;
  h->m_parts.GetAll(parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->m_name, "keep");
  ASSERT_NE(h->m_owned.Get(), nullptr);
  EXPECT_EQ(h->m_owned.Get()->m_name, "second");
  sqlite3* raw = nullptr;
  sqlite3_open(m_path.c_str(), &raw);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM TAPART", -1, &s, nullptr);
  sqlite3_step(s);
  // The first save wrote first, keep and drop. The second one added second and took away first and
  // drop, which leaves two rows.
  EXPECT_EQ(sqlite3_column_int(s, 0), 2);  // keep and second: no orphans
  sqlite3_finalize(s);
  sqlite3_close(raw);
}

TEST_F(AssocTest, DeletingTheOwnerDeletesItsAggregate) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  auto* h = new TAHolder;
  h->IncrRefCounter();
  h->m_parts.Add(NewPart("x"));
  h->m_parts.Add(NewPart("y"));
  db->Save(h);
  ZRPObjId id = h->GetObjId();
  // The parts were saved as well, but only the holder is listed as a business object.
  EXPECT_EQ(db->ListBusinessObjects().size(), 1u);
  // The mark alone changes nothing in the file; the following Save carries out the deletion, for
  // the children too.
  h->SetDeleted(1);
  db->Save(h);
  EXPECT_EQ(db->RefExist("TAPART", "HOLDERREF", id), 0);
  EXPECT_TRUE(db->ListBusinessObjects().empty());
  EXPECT_EQ(db->LoadObject(id), nullptr);
  // The rows are gone, but the object in memory still has the test's hold, which is given up here.
  h->Delete();
}

TEST_F(AssocTest, MultipleFieldsCompareInOrderAndPersistInOneColumn) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  auto* h = new TAHolder;
  h->IncrRefCounter();
  TAPart* p1 = NewPart("1");
  TAPart* p2 = NewPart("2");
  // m_stages only refers to the parts. Being children in m_parts is what gets them saved together
  // with the holder.
  h->m_parts.Add(p1);
  h->m_parts.Add(p2);
  ZRDbAssoc<TAPart, 0> e1, e2;
  e1 = p1;
  e2 = p2;
  ZRMultipleField<ZRDbAssoc<TAPart, 0>> f12, f21;
  f12.Add(e1);
  f12.Add(e2);
  f21.Add(e2);
  f21.Add(e1);
  // Both fields hold the same two associations, so only their order can make them differ.
  EXPECT_TRUE(f12 != f21);
  ZRMultipleField<ZRDbAssoc<TAPart, 0>> copy = f12;
  EXPECT_TRUE(copy == f12);

  h->m_stages = f12;
  db->Save(h);
  ZRPObjId id = h->GetObjId();
  h->Delete();
  // Every local field and association lets go of the parts before the database closes, so none of
  // them still refers to an object from it when the file is opened again.
  f12.RemoveAll();
  f21.RemoveAll();
  copy.RemoveAll();
  e1 = nullptr;
  e2 = nullptr;
  db.reset();

  db = ZRDatabase::Open(m_path);
  auto* back = dynamic_cast<TAHolder*>(db->LoadObject(id));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->m_stages.GetSize(), 2);
  ASSERT_NE(back->m_stages[0].Get(), nullptr);
  EXPECT_EQ(back->m_stages[0].Get()->m_name, "1");
  EXPECT_EQ(back->m_stages[1].Get()->m_name, "2");
}

TEST_F(AssocTest, BusinessObjectReferencesUseTheLinkTable) {
  ZRPObjId a, b;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* x = new TAHolder;
    auto* y = new TAHolder;
    db->GetProject()->AddBO(x);
    db->GetProject()->AddBO(y);
    auto* z = new TAHolder;
    db->GetProject()->AddBO(z);
    db->Save(z);
    db->Save(y);
    EXPECT_EQ(x->AddReference(z), 1);
    EXPECT_EQ(x->AddReference(y), 1);
    // Adding a known reference again still answers 1 but creates no second entry, so the count
    // below is 2. A reference to itself is refused with 0.
    EXPECT_EQ(x->AddReference(y), 1);
    EXPECT_EQ(x->GetNumReferences(), 2);
    EXPECT_EQ(x->AddReference(x), 0);
    db->Save(x);
    a = x->GetObjId();
    b = y->GetObjId();
  }
  auto db = ZRDatabase::Open(m_path);
  auto all = db->GetProject()->GetBOArr(TAHolder::GetThisClass());
  ASSERT_EQ(all.size(), 3u);
  auto* x = dynamic_cast<TAHolder*>(db->LoadObject(a));
  auto* y = dynamic_cast<TAHolder*>(db->LoadObject(b));
  ASSERT_TRUE(x && y);
  EXPECT_EQ(x->IsReferenced(y), 1);
  auto refs = x->GetReferences(TAHolder::GetThisClass());
  ASSERT_EQ(refs.size(), 2u);  // in the order they were added
  // z was referenced first although it was created after y, so a list in creation order would have
  // y at index 0 instead.
  EXPECT_EQ(refs[1], y);
  std::vector<ZRBO*> referrers;
  // The reverse question: which objects refer to y. Only x does, as z and y hold no references.
  db->GetProject()->GetBORefList(y, referrers);
  ASSERT_EQ(referrers.size(), 1u);
  EXPECT_EQ(referrers[0], x);
}

TEST_F(AssocTest, ChildMovedToAnotherOwnerFollowsItAfterReload) {
  ZRPObjId from, to;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* a = new TAHolder;
    auto* b = new TAHolder;
    a->IncrRefCounter();
    b->IncrRefCounter();
    TAPart* p = NewPart("wandert");
    a->m_parts.Add(p);
    db->Save(a);
    db->Save(b);
    EXPECT_EQ(b->m_parts.GetCount(), 0);
    // Unchanged itself, the child only changes its owner; the old owner's
    // removal must not delete it, whichever owner is saved first.
    p->IncrRefCounter();
    // Leaving a marks the part as deleted, and joining b takes the mark back. The test's own hold
    // keeps p valid in between.
    a->m_parts.Remove(p);
    b->m_parts.Add(p);
    EXPECT_FALSE(p->IsModified());
    EXPECT_FALSE(p->IsDeleted());
    // The new owner is saved first. If a's later save still carried out its removal, it would
    // delete the row that b has just claimed.
    db->Save(b);
    db->Save(a);
    from = a->GetObjId();
    to = b->GetObjId();
    a->Delete();
    b->Delete();
    p->Delete();
  }
  auto db = ZRDatabase::Open(m_path);
  auto* a = dynamic_cast<TAHolder*>(db->LoadObject(from));
  auto* b = dynamic_cast<TAHolder*>(db->LoadObject(to));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->m_parts.GetCount(), 0);
  ASSERT_EQ(b->m_parts.GetCount(), 1);
}

TEST_F(AssocTest, CopiesShareReferencesButNeverOwnedChildren) {
  TAHolder h;
  TAPart* ref = NewPart("ref");
  h.m_ref = ref;
  h.m_owned = NewPart("owned");
  h.m_parts.Add(NewPart("child"));
  {
    // The copy is confined to this block, so its destructor has run by the time the counter is
    // checked.
    TAHolder copy(h);
    EXPECT_EQ(copy.m_ref.Get(), ref);  // a reference may be shared
    EXPECT_EQ(copy.m_owned.Get(), nullptr);
    EXPECT_EQ(copy.m_parts.GetCount(), 0);
    // Adding to the copy must not show up in h, which proves that the two sets do not share a
    // description.
    copy.m_parts.Add(NewPart("own"));
    EXPECT_EQ(h.m_parts.GetCount(), 1);
  }
  EXPECT_EQ(g_destroyed, 1);  // only the copy's own child went with it
  // The original's owned part outlives the copy, as the copy never took it over.
  EXPECT_EQ(h.m_owned.Get()->m_name, "owned");
}


TEST_F(AssocTest, SetsFillTheLibrarysCollections) {
  TAHolder h;
  TAPart* a = NewPart("a");
  TAPart* b = NewPart("b");
  h.m_parts.Add(a);
  h.m_parts.Add(b);
  ZRPtrArray<TAPart*> arr;
  h.m_parts.GetAll(arr);
  ASSERT_EQ(arr.GetSize(), 2);
  EXPECT_EQ(arr[0], a);
  // The bag needs a hash function for its element type; here it hashes the pointer itself, not the
  // object behind it.
  ZRBag<void*> bag([](void* const& p) { return GetHashValueOfAddress(p); });
  h.m_parts.GetObjects(bag);
  EXPECT_EQ(bag.GetTotalCount(), 2);
}

// Collecting set after set into one list keeps what the list held and adds
// each set's members in their order; a set never touched adds nothing.
TEST_F(AssocTest, CollectingAppendsToWhatTheListHolds) {
  TAHolder one, two, untouched;
  // The leading null stands for content the list already held. A collector that cleared its target
  // first would lose it, and the comparison at the end would fail.
  std::vector<TAPart*> expected{nullptr};
  for (TAHolder* h : {&one, &two})
    for (const char* name : {"a", "b", "c"}) {
      expected.push_back(NewPart(name));
      h->m_parts.Add(expected.back());
    }
  std::vector<TAPart*> parts{nullptr};
  std::vector<void*> objects{nullptr};
  // The untouched set sits between the two filled ones, so anything it added would land in the
  // middle. The expected list has 1 + 3 + 3 = 7 entries.
  for (TAHolder* h : {&one, &untouched, &two}) {
    h->m_parts.GetAll(parts);
    h->m_parts.GetObjects(objects);
  }
  EXPECT_EQ(parts, expected);
  EXPECT_EQ(objects, std::vector<void*>(expected.begin(), expected.end()));
}

// A reference keeps its modified mark beside its owner's address: each
// change of one leaves the other as it was, and a copy takes both.
TEST_F(AssocTest, ModifiedMarkAndOwnerAreKeptApart) {
  TAHolder h, other;
  // This association is given its owner directly and is not a member of h, so the owner is just an
  // address to be remembered.
  ZRDbAssoc<TAPart> ref(&h);
  EXPECT_EQ(ref.GetOwner(), &h);
  EXPECT_FALSE(ref.IsModified());
  ref.SetModified(1);
  EXPECT_EQ(ref.GetOwner(), &h);
  EXPECT_TRUE(ref.IsModified());
  ref.SetOwner(&other);
  EXPECT_EQ(ref.GetOwner(), &other);
  EXPECT_TRUE(ref.IsModified());
  ZRDbAssoc<TAPart> copy(ref);
  EXPECT_EQ(copy.GetOwner(), &other);
  EXPECT_TRUE(copy.IsModified());
  ref.SetModified(0);
  EXPECT_EQ(ref.GetOwner(), &other);
  EXPECT_FALSE(ref.IsModified());
  // With a null owner, the mark is stored beside an empty address. Setting it below must not make
  // GetOwner() return anything but null.
  ref.SetOwner(nullptr);
  EXPECT_EQ(ref.GetOwner(), nullptr);
  TAPart* part = NewPart("p");
  ref = part;  // an assignment marks it
  EXPECT_TRUE(ref.IsModified());
  EXPECT_EQ(ref.GetOwner(), nullptr);
  EXPECT_EQ(ref.Get(), part);
}

// A pool that made room for members to come (and from then on indexes every
// member) answers membership and order as a plain list does, under random
// additions, removals, loaded members and further room; never followed, so
// made-up addresses do. Its members are read after every step, and (so that
// many removals from a large pool pile up before a read) after every 16th.
TEST_F(AssocTest, PoolWithRoomMadeAheadAnswersAsAPlainList) {
  // A fixed seed gives the same sequence on each run, so the round and step printed by a failure
  // can be reproduced.
  std::mt19937_64 rng(61201);
  // Adding 1 keeps the address from being null, and the shift makes it a multiple of 16 like that
  // of an aligned object: n = 0 gives 0x10, n = 1 gives 0x20.
  auto address = [](std::uint64_t n) { return reinterpret_cast<ZRPersistent*>(static_cast<std::uintptr_t>((n + 1) << 4)); };
  for (int round = 0; round < 80; ++round) {
    const int readEvery = round < 40 ? 1 : 16;
    ZRObjectPool pool;
    std::vector<ZRPersistent*> reference;
    // Between 8 and 207 different addresses for 400 steps, few enough that additions and removals
    // often meet an address used before.
    const std::uint64_t range = 8 + rng() % 200;
    for (int step = 0; step < 400; ++step) {
      ZRPersistent* p = address(rng() % range);
      // Membership is taken from the plain list before the step, because it is the expected result
      // of both Remove and Add.
      const bool member = std::find(reference.begin(), reference.end(), p) != reference.end();
      switch (rng() % 8) {
        case 0:
          // Making room must leave members and count as they were, so the plain list is not
          // touched.
          pool.ReserveForAdding(rng() % 64);
          break;
        case 1:
          ASSERT_EQ(pool.Remove(p), member);
          if (member) reference.erase(std::find(reference.begin(), reference.end(), p));
          break;
        case 2:
          // AddLoaded returns nothing to compare here, and the test calls it only for an address
          // that is not yet a member.
          if (!member) {
            pool.AddLoaded(p);
            reference.push_back(p);
          }
          break;
        // Five of the eight outcomes add, so the pool tends to grow in spite of the removals.
        default:
          ASSERT_EQ(pool.Add(p), !member);
          if (!member) reference.push_back(p);
      }
      ASSERT_EQ(pool.GetCount(), static_cast<int>(reference.size())) << "round " << round << " step " << step;
      if (step % readEvery == 0) {
        ASSERT_EQ(pool.Members(), reference) << "round " << round << " step " << step;
      }
      // Samples the addresses in random strides of 1 to 5, members and strangers alike, to catch
      // false hits as well as lost entries.
      for (std::uint64_t n = 0; n < range; n += 1 + rng() % 5) {
        ZRPersistent* q = address(n);
        ASSERT_EQ(pool.Contains(q), std::find(reference.begin(), reference.end(), q) != reference.end())
            << "round " << round << " step " << step;
      }
    }
  }
}

// The trash of a set keeps its objects in the order they came, each once,
// whatever was taken back from it, as a plain list does.
TEST_F(AssocTest, TrashAnswersAsAPlainList) {
  std::mt19937_64 rng(61202);
  auto address = [](std::uint64_t n) { return reinterpret_cast<ZRPersistent*>(static_cast<std::uintptr_t>((n + 1) << 4)); };
  for (int round = 0; round < 20; ++round) {
    ZRTrashList trash;
    std::vector<ZRPersistent*> reference;
    const std::uint64_t range = 8 + rng() % 400;
    for (int step = 0; step < 1000; ++step) {
      ZRPersistent* p = address(rng() % range);
      const auto at = std::find(reference.begin(), reference.end(), p);
      const bool member = at != reference.end();
      if (rng() % 2) {
        ASSERT_EQ(trash.Take(p), member);
        // The iterator is still valid, since the list has not changed since the search.
        if (member) reference.erase(at);
      } else {
        ASSERT_EQ(trash.Put(p), !member);
        if (!member) reference.push_back(p);
      }
      ASSERT_EQ(trash.Contains(p), std::find(reference.begin(), reference.end(), p) != reference.end());
      ASSERT_EQ(trash.IsEmpty(), reference.empty());
      if (step % 16 == 0) {
        ASSERT_EQ(trash.Items(), reference) << "round " << round << " step " << step;
      }
    }
    // The last read inside the loop is at step 992, so this one covers steps 993 to 999.
    EXPECT_EQ(trash.Items(), reference);
  }
}

// Making a set exactly a list keeps the members that stay in their places,
// drops the others and appends the missing ones in the list's order (once
// each; a null entry adds nothing); only the appended ones are marked added,
// also with room made for many of them at once.
TEST_F(AssocTest, ReplaceAllKeepsStayingMembersAndAppendsMissingOnesInOrder) {
  // Runs once with 6 parts and once with 46, so that appending is tried both for a few parts and
  // for many at once.
  for (int many : {0, 40}) {
    TAHolder h;
    std::vector<TAPart*> parts;
    for (int i = 0; i < 6 + many; ++i) parts.push_back(NewPart(("p" + std::to_string(i)).c_str()));
    for (int i = 0; i < 3; ++i) h.m_parts.Add(parts[i]);
    ZRDbAssocBaseDesc* d = h.m_parts.GetDescription();
    // Adding p0, p1 and p2 marked them as added. Clearing the marks makes sure that those seen
    // later come from ReplaceAll.
    d->ClearAdded();
    // p0, p1 and p2 are members; p1 goes, p3, p4 and the many come.
    std::vector<TAPart*> keep = {parts[2], parts[4], nullptr, parts[0], parts[4], parts[3]};
    for (int i = 6; i < 6 + many; ++i) keep.push_back(parts[i]);
    h.m_parts.ReplaceAll(keep);
    std::vector<TAPart*> members;
    h.m_parts.GetAll(members);
    // p0 and p2 keep their old order although the list names p2 first. p4 comes before p3 as in
    // the list, and its second mention has no effect.
    std::vector<TAPart*> want = {parts[0], parts[2], parts[4], parts[3]};
    for (int i = 6; i < 6 + many; ++i) want.push_back(parts[i]);
    EXPECT_EQ(members, want) << many;
    EXPECT_TRUE(parts[1]->IsDeleted());
    for (TAPart* p : {parts[0], parts[2]}) EXPECT_FALSE(d->IsAdded(p)) << p->m_name.c_str();
    // Starts at 2, because the first two entries are the members that stayed.
    for (std::size_t i = 2; i < want.size(); ++i) EXPECT_TRUE(d->IsAdded(want[i])) << want[i]->m_name.c_str();
    // A count of 1 also for p4 shows that being listed twice did not take a second hold.
    for (TAPart* p : want) EXPECT_EQ(p->GetRefCounter(), 1) << p->m_name.c_str();
    EXPECT_EQ(parts[5]->GetRefCounter(), 0);
    // p5 was never given to the set, so no one else would free it.
    parts[5]->Delete();
  }
}

}  // namespace platform_assoc_test
