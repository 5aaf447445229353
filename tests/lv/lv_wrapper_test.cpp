// The message object, the COM-style wrappers of an LV and the model ports.

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/LvFixture.h"
#include "lvkinds/ZRLVAngebot.h"
#include "items/ZRKorvelException.h"
#include "lv/IZRLVImpl.h"
#include "lv/ZRKorvelPorts.h"
#include "lv/ZRModelMessageBridge.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMessages.h"

namespace lv_wrapper_test {

using namespace korvel::test;

namespace {

TEST(KorvelMessage, SecondIdDefaultsToTheMessageId) {
  ZRKorvelException plain(2, 2, 8182, 6);
  // With no fifth and sixth argument the second id falls back to the third argument, 8182.
  EXPECT_EQ(plain.GetErrorId(), 8182u);
  EXPECT_EQ(plain.GetSecondId(), 8182u);
  EXPECT_EQ(plain.GetModuleNumber(), 42);
  // The sixth argument is the second id; the 0 before it only fills the fifth place.
  ZRKorvelException second(2, 4, 8182, 6, 0, 5);
  EXPECT_EQ(second.GetSecondId(), 5u);
}

TEST(KorvelMessage, WithoutHandlerTheDefaultAnswerStands) {
  ZRLV lv;
  ZRKorvelException question(3, 2, 7585, 7, 3);
  // No action for ACTION_SHOW_MODEL_MESSAGE is registered on lv yet, so the fourth constructor
  // argument, 7, comes back.
  EXPECT_EQ(question.Show(&lv), 7);
  // A handler answers through the object.
  struct Answerer {
    void On(void*, unsigned, long, void* data) { static_cast<ZRKorvelException*>(data)->SetUserAnswer(6); }
  } answerer;
  // Show fires the action with lv as source and the exception itself as data, which is why On can
  // cast the pointer back and store 6 over the default 7.
  theActionPool.AddAction(new ZRAction<Answerer>(&answerer, &Answerer::On), &lv, ACTION_SHOW_MODEL_MESSAGE);
  EXPECT_EQ(question.Show(&lv), 6);
  // The pool is global and answerer is a local, so its action has to go before the function ends.
  theActionPool.RemoveAllActionsOf(&answerer);
}

TEST(KorvelMessage, BridgeHandsMessagesToTheSinkAndStoresItsAnswer) {
  ZRLV lv;
  std::vector<ZRUserMessage> seen;
  // The lambda holds a reference to the local vector, so the previous sink is kept and put back in
  // the last line.
  ZRMessageSink previous = SetMessageSink([&seen](const ZRUserMessage& m) {
    seen.push_back(m);
    // 7 differs from the message's default 6, so the result of Show tells whether the sink's
    // answer was stored.
    return 7;
  });
  {
    // The bridge connects messages and sink only while it lives; the end of this block cuts the
    // connection for the second half of the test.
    ZRModelMessageBridge bridge;
    ZRSColl<ZRString> inserts;
    inserts.Add("01.02");
    ZRKorvelException message(2, 2, 8182, 6, inserts, 4);
    EXPECT_EQ(message.Show(&lv), 7);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].messageId, 8182u);
    EXPECT_EQ(seen[0].severity, 2);
    EXPECT_EQ(seen[0].range, 2u);
    EXPECT_EQ(seen[0].buttons, 4u);
    ASSERT_EQ(seen[0].inserts.size(), 1u);
    EXPECT_EQ(seen[0].inserts[0], "01.02");
  }
  // Without the bridge the sink sees nothing more.
  ZRKorvelException later(2, 2, 8182, 6);
  EXPECT_EQ(later.Show(&lv), 6);
  EXPECT_EQ(seen.size(), 1u);
  SetMessageSink(previous);
}

// An LV whose name cannot be set.
class ThrowingLv : public TestLvPlain {
 public:
  // GetName stays as inherited, so one wrapper can show both a failing and a working call.
  void SetName(const ZRString&) override { throw std::runtime_error("kaputt"); }
};

TEST(LvWrapper, NamesThroughTheWrapperWithTheReturnCodes) {
  TestLvPlain lv;
  lv.SetName("Rohbau");
  // The new wrapper already carries one count for the caller, so a single Release at the end
  // brings it to 0.
  IZRLVImpl* wrap = lv.CreateImplWrapInstance();
  ZRString name;
  // A null pointer is answered with a code before the LV is touched: the name is still "Rohbau"
  // after both calls.
  EXPECT_EQ(wrap->GetName(nullptr), ZR_WRAP_MISSING_ARGUMENT);
  EXPECT_EQ(wrap->SetName(nullptr), ZR_WRAP_MISSING_ARGUMENT);
  EXPECT_EQ(lv.GetName(), "Rohbau");
  EXPECT_EQ(wrap->GetName(&name), ZR_WRAP_OK);
  EXPECT_EQ(name, "Rohbau");
  const ZRString newName("Ausbau");
  EXPECT_EQ(wrap->SetName(&newName), ZR_WRAP_OK);
  EXPECT_EQ(lv.GetName(), "Ausbau");
  EXPECT_EQ(wrap->Release(), 0);
}

TEST(LvWrapper, ExceptionOfTheLVGives1064AndTheWrapperStaysUsable) {
  ThrowingLv lv;
  IZRLVImpl* wrap = lv.CreateImplWrapInstance();
  const ZRString newName("X");
  EXPECT_EQ(wrap->SetName(&newName), ZR_WRAP_EXCEPTION);
  ZRString name;
  // The exception was turned into a return code inside the wrapper and did not spoil it for the
  // next call.
  EXPECT_EQ(wrap->GetName(&name), ZR_WRAP_OK);
  EXPECT_EQ(wrap->Release(), 0);
}

TEST(LvWrapper, ReleaseCountsDownAndFreesAtZero) {
  TestLvPlain lv;
  IZRLVImpl* wrap = lv.CreateImplWrapInstance();
  // A second request gives the same wrapper and counts it up: 1, then 2 here, then 3 through
  // AddRef.
  EXPECT_EQ(lv.CreateImplWrapInstance(), wrap);
  EXPECT_EQ(wrap->AddRef(), 3);
  EXPECT_EQ(wrap->Release(), 2);
  EXPECT_EQ(wrap->Release(), 1);
  EXPECT_EQ(wrap->Release(), 0);
  // The last Release makes the LV forget its wrapper. wrap must not be used from here on, so the
  // LV is asked instead.
  EXPECT_EQ(lv.GetImplWrapInstance(), nullptr);
}

TEST(LvWrapper, QueryInterfaceAnswersItsFacesAndLeavesTheRestToTheFramework) {
  TestLvPlain lv;
  IZRLVImpl* wrap = lv.CreateImplWrapInstance();
  void* out = nullptr;
  EXPECT_EQ(wrap->QueryInterface(IID_IZRLV, &out), ZR_S_OK);
  // out is a void pointer, so it must be compared with the address of exactly the face asked for,
  // which can differ from that of the object.
  EXPECT_EQ(out, static_cast<IZRLV*>(wrap));
  EXPECT_EQ(wrap->GetRefCount(), 2);
  EXPECT_EQ(wrap->QueryInterface(IID_IUnknown, &out), ZR_S_OK);
  // A refused interface sets out to null and adds no count: one from creation and one for each of
  // the two answered queries leave 3.
  EXPECT_EQ(wrap->QueryInterface(IID_IZRLVAngebot, &out), ZR_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(wrap->GetRefCount(), 3);
  wrap->Release();
  wrap->Release();
  wrap->Release();
}

TEST(LvWrapper, OfferWrapperAnswersIZRLVThroughItsInnerWrapper) {
  LvSpyOf<ZRLVAngebot> lv;
  lv.SetName("AN");
  // Built directly with new, the wrapper starts at count 0, unlike one from
  // CreateImplWrapInstance, so the first count is taken by hand.
  auto* wrap = new IZRLVAngebotImpl(&lv);
  wrap->IZRLVImpl::AddRef();
  void* out = nullptr;
  EXPECT_EQ(wrap->QueryInterface(IID_IZRLVAngebot, &out), ZR_S_OK);
  EXPECT_EQ(out, static_cast<IZRLVAngebot*>(wrap));
  EXPECT_EQ(static_cast<IZRLVImpl*>(wrap)->QueryInterface(IID_IZRLV, &out), ZR_S_OK);
  EXPECT_EQ(out, static_cast<IZRLV*>(static_cast<IZRLVImpl*>(wrap)));
  EXPECT_EQ(wrap->GetRefCount(), 3);  // one count for the whole object
  ZRString name;
  EXPECT_EQ(static_cast<IZRLVAngebot*>(wrap)->GetName(&name), ZR_WRAP_OK);
  EXPECT_EQ(name, "AN");
  // The three releases go through different faces but lower the same count, from 3 to 0.
  static_cast<IZRLVAngebot*>(wrap)->Release();
  static_cast<IZRLV*>(static_cast<IZRLVImpl*>(wrap))->Release();
  EXPECT_EQ(static_cast<IZRLVAngebot*>(wrap)->Release(), 0);
}

TEST(ModelPorts, PortsCarryTheirIdsAndHandOutOneWrapper) {
  TestLvPlain lv;
  ZRKorvelPortGLD gld(&lv);
  EXPECT_EQ(gld.GetPortId(), 16405u);
  ASSERT_NE(gld.GetItemArray(), nullptr);
  EXPECT_EQ(gld.GetItemArray()->GetSize(), 0);
  ZRKorvelPortStruct structure(&lv);
  EXPECT_EQ(structure.GetPortId(), 16406u);
  // A null argument is accepted here and still gives 1.
  EXPECT_EQ(structure.GetPortTreeItemArray(nullptr), 1);

  IZRKorvelPortGLDImpl* face = gld.CreateImplWrapInstance();
  EXPECT_EQ(gld.CreateImplWrapInstance(), face);
  void* out = nullptr;
  EXPECT_EQ(face->QueryInterface(IID_IZRKorvelPortGLD, &out), ZR_S_OK);
  EXPECT_EQ(face->QueryInterface(IID_IZRKorvelPortStruct, &out), ZR_E_NOINTERFACE);
  // Two creations and one answered query make 3, and the refused query adds nothing, so the first
  // Release returns 2.
  EXPECT_EQ(face->Release(), 2);
  EXPECT_EQ(face->Release(), 1);
  EXPECT_EQ(face->Release(), 0);
  EXPECT_EQ(gld.GetImplWrapInstanceIfAny(), nullptr);
}

}  // namespace

}  // namespace lv_wrapper_test
