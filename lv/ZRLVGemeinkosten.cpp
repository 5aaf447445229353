/*
 * Specialises the general LV for one kind by supplying fixed tables and a calculation object, and
 * leaves the remaining work to ZRLV. The grid definitions are constant arrays that the Init
 * methods hand to the shared InitTableDefinition. The calculation object is owned here while the
 * base holds a plain pointer to it, so creation and destruction have to keep both in step.
 * Category and flag states are process-wide and built on first use, so all instances share them.
 */
#include "lv/ZRLVGemeinkosten.h"

#include "calc/ZRLVCalculations.h"
#include "platform/ZRBO.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVGemeinkosten, ZRLV, 4681)

namespace {

const unsigned kCategoryCommandsGemeinkosten[] = {4492, 4686, 4413, 0};

// The grid of the items (35 columns).
const LvTableDef kItemTable[] = {
    {4722, 4722, 0, 7, 0, 0, 40, 0, 1, 0, 0, 8, 0},
    {2824, 2824, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2825, 2825, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {2826, 2826, 0, 1, 0, 0, 80, 0, 1, 0, 0, 8, 0},
    {21619, 21619, 3, 1, 0, 0, -50, 0, 1, 0, 0, 8, 0},
    {21620, 21620, 3, 1, 0, 0, -20, 0, 1, 0, 0, 8, 0},
    {2827, 2827, 0, 3, NK_VARMENGE, 2, 60, 2048, 0, 0, 0, 8, 0},
    {2829, 2829, 0, 10, 0, 0, 60, 0, 0, 7, 0, 8, 0},
    {2828, 7529, 0, 3, NK_VARMENGE, 2, 60, 2048, 0, 0, 0, 8, 0},
    {7147, 7147, 3, 3, NK_VARMENGE, 2, 60, 0, 0, 0, 0, 8, 0},
    {2896, 2896, 0, 3, NK_VARMENGE, 2, 60, 0, 0, 0, 0, 8, 0},
    {20948, 20948, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {9911, 20997, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {12117, 12117, 0, 7, 0, 0, 60, 0, 0, 0, 0, 0, 0},
    {2855, 2855, 0, 7, 0, 0, 60, 0, 0, 0, 0, 0, 0},
    {15994, 15994, 0, 3, 4, 2, 60, 2048, 0, 0, 0, 8, 0},
    {15995, 15995, 0, 7, 0, 0, 60, 0, 0, 0, 0, 8, 0},
    {2830, 2830, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {6901, 6901, 3, 3, 2, 2, 60, 0, 0, 0, 0, 8, 0},
    {6902, 6902, 3, 3, 2, 2, 60, 0, 0, 0, 0, 8, 0},
    {5297, 5297, 3, 1, 0, 0, 100, 0, 0, 0, 0, 8, 0},
    {22442, 22442, 3, 1, 0, 0, -120, 0, 0, 0, 0, 8, 0},
    {9228, 9228, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {14297, 14297, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {18005, 18005, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {18498, 18498, 0, 11, 2, 2, -60, 0, 0, 0, 0, 2, 1},
    {18499, 18499, 0, 11, 2, 2, -60, 0, 0, 0, 0, 2, 1},
    {18500, 18500, 0, 11, 2, 2, -60, 0, 0, 0, 0, 2, 1},
    {19637, 19637, 0, 3, 0, 2, 60, 0, 0, 0, 0, 8, 0},
    {21294, 21294, 0, 1, 0, 0, 25, 0, 0, 0, 0, 8, 0},
    {19638, 19638, 0, 3, 0, 2, 60, 0, 0, 0, 0, 8, 0},
    {19639, 19639, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {23799, 23799, 0, 1, 0, 0, -60, 0, 0, 0, 0, 8, 0},
    {23800, 23800, 0, 3, NK_VARKOSTEN, 2, -60, 2048, 0, 0, 0, 8, 0},
    {23801, 23801, 0, 11, 2, 2, -60, 2048, 0, 0, 0, 8, 1},
};

// The grid of the cost-estimate lines (17 columns).
const LvTableDef kKasTable[] = {
    {4730, 4730, 0, 7, 0, 0, 40, 1, 1, 0, 0, 8, 0},
    {4728, 4728, 3, 1, 0, 0, 60, 0, 1, 0, 0, 8, 0},
    {3266, 3266, 0, 1, 0, 0, 100, 0, 0, 0, 0, 8, 0},
    {4729, 4729, 0, 3, NK_VARKASMENGE, 2, 60, 2048, 0, 0, 0, 8, 0},
    {13468, 13468, 0, 3, 2, 2, 60, 0, 0, 0, 0, 2, 0},
    {4784, 4784, 3, 1, 0, 0, 60, 0, 0, 0, 0, 8, 0},
    {4732, 4732, 0, 11, NK_VARKOSTEN, 2, 60, 2048, 0, 0, 0, 8, 0},
    {9383, 9383, 3, 11, NK_VARKOSTEN, 2, 60, 0, 0, 0, 0, 8, 0},
    {5040, 5040, 0, 7, 0, 0, 40, 1, 0, 0, 0, 8, 0},
    {5547, 5547, 0, 3, 8, 2, 60, 2048, 0, 0, 1, 8, 0},
    {4859, 4859, 3, 3, NK_VARKOSTEN, 2, 60, 0, 0, 0, 0, 8, 0},
    {9229, 9229, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {9426, 9426, 3, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {9710, 9710, 3, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0},
    {17607, 17607, 0, 1, 0, 0, 120, 0, 0, 0, 0, 8, 0},
    {20090, 20090, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0},
    {22943, 22943, 3, 1, 0, 0, -45, 0, 0, 0, 0, 8, 0},
};

}  // namespace

// The local static is built on the first call and returned by every later one. This keeps it
// usable during static initialisation, whichever caller comes first.
ZRBOCategory& ZRLVGemeinkosten::Category() {
  static ZRBOCategory category(ZRLVGemeinkosten::GetThisClass(), 4685, 4689, static_cast<unsigned>(-1), 0, 4122,
                               kCategoryCommandsGemeinkosten, nullptr);
  return category;
}

namespace {
// The category exists from the library's start, like the class registration.
const ZRBOCategory& g_categoryGemeinkosten = ZRLVGemeinkosten::Category();
}  // namespace

// The count comes from the array itself, so adding or removing a row needs no second change. The
// pointer refers to static storage and must not be freed.
const LvTableDef* ZRLVGemeinkosten::ItemTable(int& count) {
  count = static_cast<int>(std::size(kItemTable));
  return kItemTable;
}

const LvTableDef* ZRLVGemeinkosten::KasTable(int& count) {
  count = static_cast<int>(std::size(kKasTable));
  return kKasTable;
}

// The qualified name states which Initialize runs: inside a constructor a virtual call would not
// reach a further derived class anyway.
ZRLVGemeinkosten::ZRLVGemeinkosten() { ZRLVGemeinkosten::Initialize(); }

// Initialize is not called here, because the values come from the source through the base.
// m_ownCalculations starts empty, so the copy has no calculation object of its own until
// CreateLVCalculations makes one.
ZRLVGemeinkosten::ZRLVGemeinkosten(const ZRLVGemeinkosten& other) : ZRLV(other) {}

// m_ownCalculations is left out on purpose of the copying: a unique_ptr cannot be shared, and this
// object keeps the one it already owns.
ZRLVGemeinkosten& ZRLVGemeinkosten::operator=(const ZRLVGemeinkosten& other) {
  ZRLV::operator=(other);
  return *this;
}

// The base pointer is cleared only when it still points to the owned object; a calculation object
// set by someone else stays in place.
ZRLVGemeinkosten::~ZRLVGemeinkosten() {
  // The calculation object is the kind's own: the LV forgets it before it goes.
  if (m_ownCalculations && GetLVCalculationsPtr() == m_ownCalculations.get()) SetLVCalculations(nullptr);
  // Freed explicitly here, after the base has let go of it and before the wrapper instance is
  // released.
  m_ownCalculations.reset();
  ReleaseImplWrapInstance();
}

void ZRLVGemeinkosten::Initialize() {
  SetMengenTyp(0);
  m_kostenTyp = 3;
}

// The relation table takes its value from option 15494 through GetKASNFOption, so a changed option
// has an effect on it only once this method has run.
void ZRLVGemeinkosten::UpdateDueToOption() {
  SetLVCalculationsRelationTableKASNF_SUM(true, static_cast<int>(GetKASNFOption()));
  ZRLV::UpdateDueToOption();
}

ZRString ZRLVGemeinkosten::GetShortType() {
  ZRString text;
  text.LoadOrDefault(18099, "");
  return text;
}

// An existing calculation object is kept, whoever set it. The options are applied in both cases,
// so calling this again refreshes them without replacing the object.
void ZRLVGemeinkosten::CreateLVCalculations() {
  if (!GetLVCalculationsPtr()) {
    m_ownCalculations = std::make_unique<ZRGemeinkostenLVCalculations>();
    SetLVCalculations(m_ownCalculations.get());
  }
  UpdateDueToOption();
}

void ZRLVGemeinkosten::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) {
  int count = 0;
  const LvTableDef* rows = ItemTable(count);
  InitTableDefinition(rows, count, out);
  // The key field is one of the ids in kItemTable; if that column is removed or renumbered, this
  // value has to follow.
  m_itemTabKeyFieldId = 2830;
}

void ZRLVGemeinkosten::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) {
  int count = 0;
  const LvTableDef* rows = KasTable(count);
  InitTableDefinition(rows, count, out);
}

// The base resets its options first; the option that belongs to this kind is then reset
// separately.
void ZRLVGemeinkosten::SetAllOptionsToDefault() {
  ZRLV::SetAllOptionsToDefault();
  SetOption(15494, GetDefaultOption(15494));
}

ZRArray<int>& ZRLVGemeinkosten::FlagStates() {
  static ZRArray<int> states;
  return states;
}

// The position in the array is the flag id, so the entries must be added in ascending order
// without gaps. Id 11 gets 0 and id 12 gets 2, giving 57 entries in all. A table that already has
// entries is left as it is.
void ZRLVGemeinkosten::InitFlagState() {
  ZRArray<int>& states = FlagStates();
  if (states.GetSize() != 0) return;
  for (int id = 0; id <= 56; ++id) {
    const bool off = id == 2 || id == 11 || id == 17 || id == 22 || id == 27 || id == 39 || id == 49;
    states.Add(off ? 0 : 2);
  }
}

// Fills the table on demand, so callers need not run InitFlagState first. Ids such as -1 or 57
// give 0, which IsValidFlagState reads as not valid.
int ZRLVGemeinkosten::GetFlagState(int flagId) const {
  InitFlagState();
  const ZRArray<int>& states = FlagStates();
  if (flagId < 0 || flagId >= states.GetSize()) return 0;
  return states.GetAt(flagId);
}
