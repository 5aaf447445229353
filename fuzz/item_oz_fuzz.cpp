// Cuts arbitrary OZs by arbitrary small OZ structures: the own part, its
// index, the parent part, the OZ without index, separator substitution,
// conversion and level comparison. No crash, no sanitizer report, and the
// stored OZ never changes by reading.
//
// Input: byte 0 picks the mask, byte 1 the index separator and the level it
// belongs to, byte 2 the item the OZ goes to; the rest is the OZ.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRStructureOz.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const char* const kMasks[] = {"1122PPPPI", "11PPPPI", "PPPP", "1PPXX", "112233PPPPII", "1P", "12PPPPXXI"};
const char kSeparators[] = {0, '.', '-', '/', ' ', 'A', ',', '_'};

constexpr std::size_t kNumMasks = sizeof kMasks / sizeof kMasks[0];

// One LV per mask, each with its structure and a small tree, made once.
struct Items {
  ZRLV* lv = nullptr;
  ZRStructure* structure = nullptr;
  ZRLVRoot* root = nullptr;
  ZRLVLeistungsItem* items[5] = {};
};

Items MakeItems(const char* mask) {
  Items it;
  it.lv = new ZRLV;
  it.structure = new ZRStructure(ZRString(mask));
  it.lv->GetLVGrunddaten()->SetOZStrukt(it.structure);
  it.root = new ZRLVRoot;
  it.root->SetLv(it.lv);
  auto* g1 = new ZRLVGroup;
  auto* g2 = new ZRLVGroup;
  auto* p = new ZRLVPosition;
  auto* ip = new ZRLVInternPosition;
  auto* t = new ZRLVTextPosition;
  it.root->AddChild(g1);
  g1->AddChild(g2);
  g2->AddChild(p);
  p->AddChild(ip);
  g2->AddChild(t);
  it.items[0] = g1;
  it.items[1] = g2;
  it.items[2] = p;
  it.items[3] = ip;
  it.items[4] = t;
  return it;
}

Items& Build(std::size_t mask) {
  static Items all[kNumMasks];
  if (!all[mask].lv) all[mask] = MakeItems(kMasks[mask]);
  return all[mask];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 256) return 0;
  Items& it = Build(data[0] % kNumMasks);
  ZRStructure* structure = it.structure;
  const char sep = kSeparators[data[1] & 7];
  for (int l = 0; l < structure->GetNumLevel(); ++l) structure->SetIdxSepChar(l, 0);
  if (structure->GetNumLevel() > 0) structure->SetIdxSepChar((data[1] >> 3) % structure->GetNumLevel(), sep);

  const ZRString oz(reinterpret_cast<const char*>(data + 3), static_cast<int>(size - 3));
  ZRLVLeistungsItem* item = it.items[data[2] % 5];
  item->SetOrdnungsZahl(oz);
  ZRLVLeistungsItem* other = it.items[(data[2] / 5) % 5];

  char indexSep = 'x';
  const ZRString part = item->GetTeilOzWithIndex(indexSep);
  Check(part.size() <= oz.size());
  Check(item->GetTeilOz().size() <= part.size());
  Check(item->GetTeilOzIndex().size() <= part.size());
  Check(item->GetOrdnungsZahlWithoutIndex().size() <= oz.size());
  Check(item->GetParentPartOfOZ().size() <= oz.size());
  (void)item->IsParentPartOfOZEqualToParentOZ();
  ZRString copy = oz;
  (void)item->TryToSubstituteSeparatorsUsingIDStructure(copy, *structure);
  Check(copy.size() == oz.size());
  ConvertOzOptions options;
  (void)item->IsOZEqualToConvertedOZ(structure, &options);
  const long c = item->CompareOZBySeparateLevelsRaw(*structure, other);
  Check(c >= -2 && c <= 1);
  Check(item->GetOrdnungsZahl() == oz);
  return 0;
}
