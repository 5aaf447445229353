// Report protocol call sequences on the LV report data source of a small LV
// with a breakdown structure: GotoChild with band and field ids (the row,
// LV-level, comparison, list, cost-type, GLD-system, currency, basis-data and
// SF cost-element bands and their fields, and ids of no meaning) and
// parameter arrays of any bytes (so 11359 is asked for currencies of any
// name, two of them known), GotoParent, Reset, Next, IsDone, GetValue with
// any picture, GetLevel, SetValue, InitializeForReport and
// AfterGenerateReport in any order. No crash, no sanitizer report, bounded
// time; nothing raises but a range error of a row array.
//
// Each input runs on a fresh LV in memory; byte by byte: an operation, then
// its arguments.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRRefObjectDescription.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "reports/ZRLVReportInterface.h"
#include "support/ZRException.h"

namespace {

constexpr unsigned kReportFuzzIds[] = {
    // bands
    4669, 4670, 4671, 7431, 5751, 5317, 5539, 4727, 15512, 18596, 18603, 10901, 10897, 10886, 9023, 9083, 2224,
    22280, 22592, 22593, 22356, 22198, 22228, 23661, 23775,
    // fields of the catalogue and of the child bands
    2225, 2825, 2826, 2827, 2828, 2829, 2830, 2831, 3642, 3643, 4454, 4729, 4782, 5011, 5167, 5379, 5380, 5381,
    5441, 7120, 7281, 7633, 7898, 9241, 10724, 10916, 11312, 11404, 19371, 19373, 21752, 21753, 22410, 23415,
    23825, 23900, 2808, 2856, 2967, 4860, 5355, 5356, 5373, 6807, 6809, 7805, 7904, 13468, 17610, 20060, 21587,
    21588, 22401, 10898, 10899, 10900, 10902, 10903, 4371, 2855, 3380,
    // LV-level fields, commands among them
    23375, 23376, 3287, 9817, 23686, 5441, 20666, 20667, 20668, 20669, 20670, 20671, 20672, 20730, 20735, 20737,
    20738, 23787, 23794, 23795, 11359, 4142, 7350, 13878, 13879, 13880, 23145, 23147, 14026, 7909, 7714, 5428,
    5429, 10646, 10707, 31462, 31463, 31464, 31465, 31496, 11400, 8229, 21575, 10652, 23271,
    // item, top-row, sub-row and group-child fields
    23266, 23267, 23268, 23269, 21457, 20656, 20657, 20658, 20659, 20660, 20661, 20662, 20663, 20664, 9024, 9765,
    8231, 8232, 8233, 8234, 8235, 19994, 7833, 8045, 13959, 14141, 14142, 14255, 19906, 19913, 19915, 7384, 4830,
    5766, 5786, 8272, 12155, 23427,
    // list bands: time buckets, activities, options, parameters
    23662, 23663, 23664, 23665, 23666, 23776, 23780, 23786, 23831, 22357, 22358, 22359, 22360, 22367, 22199, 22200,
    22201, 22202, 22203, 22204,
    // comparison
    22281, 22296, 22297, 22300, 22318, 22321, 22322, 22339, 22595, 24004,
    // cost-type, GLD-system, currency, basis-data and SF cost-element bands
    2857, 2858, 2861, 2966, 3025, 3027, 4400, 4859, 5221, 5331, 5382, 7381, 17707, 17710, 20653, 20654, 20655,
    4841, 9639, 9869, 10588, 10836, 10916, 11322, 11326, 18005, 9025, 9026, 9150, 9764, 12158, 12166, 18316,
    18317, 18597, 18602, 18604, 18607, 15425, 15428, 23788, 23826,
    0, 1, 4294967295u};
constexpr int kReportFuzzIdCount = int(sizeof(kReportFuzzIds) / sizeof(kReportFuzzIds[0]));

struct ReportFuzzSetup {
  ReportFuzzSetup() {
    korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    // Currencies the parameters of 11359 may name; any other bytes name none.
    theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
    theCurrencyConversionManager.SetCurrency("GBP", ZRNumber(2));
  }
};

class ReportFuzzReader {
 public:
  ReportFuzzReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Done() const { return m_at >= m_size; }
  unsigned Byte() { return m_at < m_size ? m_data[m_at++] : 0u; }
  std::string Text() {
    const unsigned length = Byte() % 12;
    std::string out;
    for (unsigned i = 0; i < length && !Done(); ++i) out += char(Byte());
    return out;
  }
  unsigned Id() {
    const unsigned pick = Byte();
    if (pick < 240) return kReportFuzzIds[pick % kReportFuzzIdCount];
    // The list holds more ids than one byte reaches: two bytes pick any of them.
    if (pick < 250) return kReportFuzzIds[((pick - 240) * 256u + Byte()) % unsigned(kReportFuzzIdCount)];
    return (Byte() << 8) | Byte();
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ReportFuzzSetup setup;
  if (size > 2048) return 0;
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
  auto* group = new ZRLVGroup;
  group->SetOrdnungsZahl("01");
  tree->AddChild(root, group);
  auto* sub = new ZRLVGroup;
  sub->SetOrdnungsZahl("01.01");
  tree->AddChild(group, sub);
  auto* pos = new ZRLVPosition;
  pos->SetOrdnungsZahl("01.01.0010");
  tree->AddChild(sub, pos);
  auto* ipos = new ZRLVInternPosition;
  tree->AddChild(pos, ipos);
  tree->AddChild(ipos, new ZRLVTextPosition);
  auto* pos2 = new ZRLVPosition;
  tree->AddChild(group, pos2);
  tree->AddChild(root, new ZRLVPosition);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  pos2->SetKostenAnsatzTree(kasRoot);
  kasRoot->SetPosition(pos2);
  auto* line = new ZRLVKostenAnsatzItem;
  line->SetMenge(ZRNumber(2), 0);
  kasRoot->AddChild(line);
  line->AddChild(new ZRLVKostenAnsatzItem);
  // A breakdown structure with one part holding the first position, so the
  // GLD-system band has a system and a leaf to open.
  auto* gld = new ZRGLD;
  gld->SetName("GLD");
  lv->GetGLDAggr().Add(gld);
  gld->SetLV(lv);
  ZRGLDGroupItem* part = gld->AddGroup(nullptr, ZRString("A"));
  gld->GetTree()->InitializeRSLVItemGldPosItemArray(nullptr);
  gld->GetTree()->ConnectLVItemWithGSGroup(pos, part);
  {
    ZRLVInterface fields(lv);
    ZRLVReportInterface& source = *fields.GetReportInterface();
    ReportFuzzReader in(data, size);
    for (int op = 0; op < 256 && !in.Done(); ++op) {
      try {
        switch (in.Byte() % 10) {
          case 0: {
            const unsigned id = in.Id();
            const unsigned count = in.Byte() % 4;
            std::vector<std::unique_ptr<ZRParameterWithRTTI>> owned;
            ZRPtrArray<ZRParameterWithRTTI*> array;
            for (unsigned i = 0; i < count; ++i) {
              owned.push_back(std::make_unique<ZRParameterWithRTTI>(std::vector<ZRString>{ZRString(in.Text())}));
              array.Add(owned.back().get());
            }
            source.GotoChild(id, count == 3 ? nullptr : &array);
            break;
          }
          case 1: source.GotoParent(in.Id()); break;
          case 2: source.Reset(); break;
          case 3: source.Next(); break;
          case 4: source.IsDone(); break;
          case 5: {
            ZRString text;
            source.GetValue(text, ZRString(in.Text()));
            break;
          }
          case 6: source.GetLevel(); break;
          case 7: source.SetValue(int(in.Byte()) - 128); break;
          case 8: source.InitializeForReport(); break;
          default: source.AfterGenerateReport(); break;
        }
      } catch (const ZRRangeException&) {
        // the documented range error of a row array
      }
    }
  }
  lv->Delete();
  return 0;
}
