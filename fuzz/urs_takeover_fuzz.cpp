// The catalogue take-over on arbitrary records: need numbers, need types,
// unit texts, kinds, numbers and lines read from the input run the three
// runs over a small offer LV in a fresh project. Never a crash; afterwards
// every cost type and unit of the master data has a checked key and no lock
// of this session is left behind.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lvkinds/ZRLVURSDatenuebernahme.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRException.h"

namespace {

// Reads past the end yield 0, so even an empty input builds the whole project: the record counts
// become 0 and the switch takes case 0.
struct UrsFuzzInput {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  int Byte() { return at < size ? data[at++] : 0; }
  // The length byte is taken modulo 48: 50 asks for 2 characters. The text ends early when the
  // input does and may contain zero bytes.
  ZRString Text() {
    const int n = Byte() % 48;  // some beyond the longest key
    std::string s;
    for (int i = 0; i < n && at < size; ++i) s.push_back(static_cast<char>(Byte()));
    return ZRString(s);
  }
};

// Aborts instead of throwing, and unlike assert also works in builds with NDEBUG.
void UrsFuzzCheck(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The process id keeps fuzzers running in parallel out of each other's project file.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvel-urs-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // db lives in this inner block so that it is released before the directory is removed below.
    auto db = ZRDatabase::Open((dir / "p.kvp").string(), ZRDatabase::ZRDB_CREATE);
    auto* units = new ZRStammdatenBO(ZRUnit::GetThisClass());
    db->GetNewObjectId(units);
    db->GetProject()->AddBO(units);
    auto* ks = new ZRKostenstruktur;
    db->GetNewObjectId(ks);
    db->GetProject()->AddBO(ks);
    // The one cost type present before the run; about half of the generated lines refer to it by
    // its key.
    auto* lohn = new ZRKostenart;
    lohn->SetKey("LOHN");
    lohn->SetURSBedarfsart(ZRNumber(1));
    ks->AddKostenart(lohn, nullptr);
    auto* lv = new ZRLVAngebot;
    db->GetNewObjectId(lv);
    db->GetProject()->AddBO(lv);
    lv->GetLVGrunddaten()->SetKostenstruktur(ks);
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* group = new ZRLVGroup;
    tree->AddChild(tree->GetRootItem(), group);
    // Index 0 is the group, 1 to 3 are the positions; the target choice below relies on this
    // order.
    std::vector<ZRLVLeistungsItem*> items{group};
    for (int i = 0; i < 3; ++i) {
      auto* p = new ZRLVPosition;
      tree->AddChild(group, p);
      items.push_back(p);
    }

    UrsFuzzInput in{data, size};
    // These vectors own the records, while hash and array hold bare pointers to them, so they must
    // live until the run is over.
    std::vector<std::unique_ptr<URSKostenart>> kinds;
    std::vector<std::unique_ptr<URSPosition>> positions;
    ZRLVURSDatenuebernahme::KostenartenHash hash;
    ZRPtrArray<URSPosition*> array;
    for (int n = in.Byte() % 6; n > 0; --n) {
      auto k = std::make_unique<URSKostenart>();
      k->SetBedarfsnummer(in.Text());
      k->SetBedarfsart(in.Byte() % 9);
      k->SetEinheit(in.Text());
      k->SetPreis(ZRNumber(in.Byte()));
      // Two kinds may carry the same number; kinds keeps both alive, whichever the hash refers to.
      hash.SetAt({k->GetBedarfsnummer(), k.get()});
      kinds.push_back(std::move(k));
    }
    for (int n = in.Byte() % 5; n > 0; --n) {
      auto p = std::make_unique<URSPosition>();
      p->SetKatType(in.Byte() % 6);
      // Gives -8 to 247, so zero and negative position numbers occur too.
      p->SetPositionsnummer(in.Byte() - 8);
      p->SetTOVNummer(in.Byte() % 4);
      p->SetUnit(in.Text());
      p->SetKurztext(in.Text());
      for (int l = in.Byte() % 4; l > 0; --l) {
        auto* line = new URSKostenansatz();
        // An odd byte takes the existing key and reads no text; an even one reads a number that
        // may match no kind.
        line->SetBedarfsnummer(in.Byte() % 2 ? ZRString("LOHN") : in.Text());
        line->SetKasMenge(ZRNumber(in.Byte()));
        line->SetKostEinh(ZRNumber(in.Byte()));
        p->GetKostenansaetze()->Add(line);
      }
      array.Add(p.get());
      positions.push_back(std::move(p));
    }

    ZRLVURSDatenuebernahme run;
    URSRetStruct ret;
    // A ZRException counts as a clean refusal, and the checks below still run after it. Any other
    // exception escapes and ends the process.
    try {
      switch (in.Byte() % 3) {
        case 0: run.UebernehmeURSKalkulationen(lv, &array, hash, &ret); break;
        case 1:
          // 1 + 0..2 picks a position, never the group; the default case may pick the group as
          // well.
          run.UebernehmeURSKalkulationForPos(lv, &array, hash, &ret, items[1 + in.Byte() % 3]);
          break;
        default: run.FuegeNeuePositionenEin(items[in.Byte() % items.size()], &array, hash, &ret); break;
      }
    } catch (const ZRException&) {
    }
    // LOHN is exempt because it was set directly above, not by the take-over.
    for (ZRKostenart* k : ks->GetKostenarten())
      UrsFuzzCheck(k->GetKas() == "LOHN" || ZRLVURSDatenuebernahme::IsValidKey(k->GetKas()));
    std::vector<ZRStammdatum*> records;
    units->GetStammdaten(records);
    for (ZRStammdatum* r : records)
      UrsFuzzCheck(ZRLVURSDatenuebernahme::IsValidKey(static_cast<ZRUnit*>(r)->GetUnit()));
    UrsFuzzCheck(!lv->IsLockedByMe() && !ks->IsLockedByMe());
  }
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing.
  std::filesystem::remove_all(dir, ec);
  return 0;
}
