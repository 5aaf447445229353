// The documents port of a subcontractor LV: unattached documents first, then
// per award unit with documents an item for the unit and its documents; the
// unit items read and rename their unit.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDokumente.h"
#include "reports/ZRNuDokumenteModelPort.h"

namespace reports_nu_documents_port_test {

using namespace korvel::test;

ZRPObjId IdOf(std::uint8_t n) {
  std::uint8_t bytes[ZRPObjId::kSize] = {0, 0, 0, 0, 0, 0, 0, 0, 0x7a, n};
  return ZRPObjId(bytes);
}

class NuDocumentsPort : public ::testing::Test {
 protected:
  NuDocumentsPort() {
    // Two units, the second active (it comes first); each with an id.
    m_nu.units[0]->active = false;
    m_nu.units[1]->active = true;
    m_nu.units[0]->SetObjId(IdOf(1));
    m_nu.units[1]->SetObjId(IdOf(2));
    m_nu.units[0]->SetKurzBez("AE1", 0);
    m_nu.units[1]->SetKurzBez("AE2", 0);
    m_nu.units[1]->SetBez("Rohbau");
  }
  ~NuDocumentsPort() override { theDokumentManager.Clear(); }
  void Doc(const char* name, std::uint8_t unit = 0) {
    theDokumentManager.AddDokument(m_nu.lv, name, unit ? IdOf(unit) : ZRPObjId());
  }
  // Per item: the document's name, or "[" and the unit's short designation "]".
  static std::vector<std::string> Listing(ZRNuDokumenteModelPort& port) {
    std::vector<std::string> out;
    for (int i = 0; i < port.GetItemCount(); ++i) {
      auto* item = dynamic_cast<ZRNuDokumenteModelPortItem*>(port.GetItem(i));
      if (!item) {
        out.push_back("?");
      } else if (item->GetVESource()) {
        out.push_back("[" + std::string(item->GetVESource()->GetKurzBez()) + "]");
      } else {
        out.push_back(std::string(item->GetDokument()->GetName()));
      }
    }
    return out;
  }

  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 2, 0);
};

TEST_F(NuDocumentsPort, DocumentsAreGroupedUnderTheirUnitsActiveFirst) {
  Doc("A", 1);
  Doc("X");
  Doc("B", 1);
  Doc("P", 2);
  Doc("C", 1);
  Doc("Y");
  ZRNuDokumenteModelPort port(m_nu.lv);
  port.InitializeModelData(nullptr);
  EXPECT_EQ(Listing(port), (std::vector<std::string>{"X", "Y", "[AE2]", "P", "[AE1]", "C", "B", "A"}));
  // Built again: the same listing, no item twice.
  port.InitializeModelData(m_nu.lv);
  EXPECT_EQ(port.GetItemCount(), 8);
}

TEST_F(NuDocumentsPort, UnitWithoutDocumentsAndOtherObjectsGiveNoItems) {
  Doc("X");
  ZRNuDokumenteModelPort port(m_nu.lv);
  port.InitializeModelData(nullptr);
  EXPECT_EQ(Listing(port), std::vector<std::string>{"X"});

  // Another business object: no items at all, even with documents.
  LvProject other;
  ZRLV* plain = other.AddLV(LvKind::Plain);
  theDokumentManager.AddDokument(plain, "Z");
  ZRNuDokumenteModelPort foreign(plain);
  foreign.InitializeModelData(nullptr);
  EXPECT_EQ(foreign.GetItemCount(), 0);
}

TEST(NuDocumentsPortRename, UnitItemsReadAndRenameTheirUnit) {
  NuAward award;
  ZRVergabeEinheit* unit = award.a.unit;
  unit->SetObjId(IdOf(5));
  unit->SetBez("Rohbau");
  unit->SetKurzBez("AE2", 0);
  theDokumentManager.AddDokument(award.nu.lv, "P", IdOf(5));
  ZRNuDokumenteModelPort port(award.nu.lv);
  port.InitializeModelData(nullptr);
  ASSERT_EQ(port.GetItemCount(), 2);
  ZRBOModelPortItem* unitItem = port.GetItem(0);
  ZRBOModelPortItem* docItem = port.GetItem(1);
  struct Case {
    long id;
    std::string before, after;
  };
  for (const Case& c : std::vector<Case>{{12678, "AE2", "AE9"}, {3634, "Rohbau", "Ausbau"}}) {
    SCOPED_TRACE(c.id);
    ZRString text;
    ASSERT_TRUE(unitItem->GetAttribute(c.id, text));
    EXPECT_EQ(std::string(text), c.before);
    EXPECT_TRUE(unitItem->SetAttribute(c.id, ZRString(c.after)));
    ASSERT_TRUE(unitItem->GetAttribute(c.id, text));
    EXPECT_EQ(std::string(text), c.after);
    // A document item has no unit: empty, and it refuses to set.
    ASSERT_TRUE(docItem->GetAttribute(c.id, text));
    EXPECT_EQ(std::string(text), "");
    EXPECT_FALSE(docItem->SetAttribute(c.id, "N"));
  }
  EXPECT_EQ(std::string(unit->GetKurzBez()), "AE9");
  EXPECT_EQ(std::string(unit->GetBez()), "Ausbau");
  ZRString none;
  EXPECT_FALSE(unitItem->GetAttribute(9999, none));
  // The faces are made once and counted.
  EXPECT_EQ(port.CreateImplWrapInstance(), port.CreateImplWrapInstance());
  EXPECT_EQ(unitItem->CreateImplWrapInstance(), unitItem->CreateImplWrapInstance());

  // While another session holds the LV's lock the unit is not renamed.
  ASSERT_EQ(award.project.GetDatabase()->Save(award.nu.lv), 1);
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(award.project.GetPath().string()));
  ZRPersistent* other = second->LoadObject(award.nu.lv->GetObjId());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->Lock(nullptr, nullptr, 0, 0), 1);
  EXPECT_FALSE(unitItem->SetAttribute(12678, "AE7"));
  EXPECT_EQ(std::string(unit->GetKurzBez()), "AE9");
  other->Unlock();
  theDokumentManager.Clear();
}

}  // namespace reports_nu_documents_port_test
