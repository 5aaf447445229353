// The previous-value assignment of a position item: the plain link with its
// side effects, and the whole assignment with its questions, by reference or
// copied into the item as option 9109 says. A refused assignment leaves the
// item as it was.

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMessages.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVComponentContainer.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

namespace {

constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;

// Option 9109, one digit per character; missing characters keep their defaults.
struct VorwertOption {
  int copyMode = 0;      // 0 by reference, 1 copy, 2 copy and drop the link
  int subtreeFlag = 1;   // handed to the subtree copy
  int keepOwnKas = 1;    // an own cost estimate stays without asking
  int followChain = 0;   // follow a chain of previous values
};

// Reads one digit per place. The text "1011" gives copyMode 1 and subtreeFlag 0, while keepOwnKas
// (place 4) and followChain (place 7) stay at 1 and 0 because the text ends before them. Without
// an LV or an option manager the defaults stand.
VorwertOption ReadOptionPosItemVorwert(ZRLV* lv) {
  VorwertOption o;
  ZRString text;
  if (lv && theOptMgrPtr && theOptMgrPtr->GetOption(9109, text, lv->GetCategory())) {
    auto digit = [&](int i, int& out) {
      if (i < text.GetLength() && std::isdigit(static_cast<unsigned char>(text[i]))) out = text[i] - '0';
    };
    digit(0, o.copyMode);
    digit(1, o.subtreeFlag);
    digit(4, o.keepOwnKas);
    digit(7, o.followChain);
  }
  // In reference mode this overrides both the digit read and the default 1, so SetVorwert asks
  // about an own cost estimate instead of keeping it unasked.
  if (o.copyMode == 0) o.keepOwnKas = 0;
  return o;
}

// Builds the message as an exception object but shows it instead of throwing it. The result is
// compared with the kAnswer constants.
int Ask(ZRLV* lv, unsigned id, ZRErrorSeverity severity, unsigned style, const ZRSColl<ZRString>* texts = nullptr) {
  ZRKorvelException message = texts ? ZRKorvelException(severity, 2, id, 1, *texts, style)
                                    : ZRKorvelException(severity, 2, id, 1, style);
  return message.Show(lv);
}

// Whether the chain of previous values from `start` comes back to `item`
// (damaged data): such a chain has no component to mirror.
bool ClosesLoop(ZRLVLeistungsItem* start, ZRLVLeistungsItem* item) {
  std::vector<ZRLVLeistungsItem*> seen;
  for (ZRLVLeistungsItem* p = start; p; p = p->GetVorwert()) {
    if (p == item) return true;
    for (ZRLVLeistungsItem* q : seen)
      if (q == p) return true;
    seen.push_back(p);
  }
  return false;
}

}  // namespace

// Changes the link and what hangs on it: the base class stores the pointer, then the component
// container is made anew for the new position. Texts, the reference flag and the questions are
// left to SetVorwert, which calls this.
void ZRLVPosItem::SetVorwertPtr(ZRLVLeistungsItem* position, int markModified) {
  if (position == GetVorwert() && (position || !HasVorwertKeyOnly())) return;
  if (position && !position->IsLVItemPosition()) return;
  if (!position) SetVorwertFaktorLeistung(ZRFormulaNumber());
  ZRLVLeistungsItem::SetVorwertPtr(position, markModified);
  if (!GetLv()) return;
  // Let go first, so that a null link or one that closes a loop leaves the item without a
  // container.
  SetComponentContainer(nullptr);
  if (position && !ClosesLoop(position, this))
    SetComponentContainer(ZRLVComponentContainerRoot::GenerateContainerTree(position, this));
  if (ApplyParameterWerteDict()) ZRErrorMessage(3, 4, 21436).NotifyUser();
}

void ZRLVPosItem::VorwertGone() { SetComponentContainer(nullptr); }

// Counterpart of VorwertGone: the link is already there, so only the container is generated again
// and nothing is marked modified here.
void ZRLVPosItem::VorwertFoundAgain() {
  ZRLVLeistungsItem* position = GetVorwert();
  if (!GetLv() || !position) return;
  SetComponentContainer(nullptr);
  if (!ClosesLoop(position, this))
    SetComponentContainer(ZRLVComponentContainerRoot::GenerateContainerTree(position, this));
}

bool ZRLVPosItem::SetVorwert(ZRLVPosition* position, int ask, ZRPtrArray<ZRLV*>* lvs, bool textFlag) {
  if (!IsLVItemPosition() && !IsLVItemInternPosition()) return false;
  // The flag that tells whether the item refers to its previous value: 'X' means it does not, a
  // blank that it does. ZRLVPosition::IsVorwertReferenced reads flag 19 this way.
  const int refFlag = IsLVItemPosition() ? 19 : 30;
  ZRLV* lv = GetLv();
  if (position && HasChildsIgnoringTextpos()) {
    if (ask) Ask(lv, 5935, 4, 6);
    SetFlag(refFlag, 'X');
    return false;
  }
  ZRLVLeistungsItem* old = GetVorwert();
  // Removing a previous value that is gone drops its key.
  if (position == old && (position || !HasVorwertKeyOnly())) return false;
  if (position && !position->IsLVItemPosition()) return false;

  // For an undo: everything the assignment may change before it can be refused.
  const bool wasModified = IsModified();
  const int oldFlag = GetFlag(refFlag);
  const OwnFields oldFields = SaveOwnFields();
  const ZRFormulaNumber oldFactor = GetVorwertFaktorLeistungFormula();

  if (!position) {
    HandleTextReferences(nullptr, textFlag);
    // Needs the old position as an object; when only its key was left, there is nothing to copy
    // from.
    if (old) CopyDatanorm(*old, true);
    SetComponentContainer(nullptr);
    SetVorwertFaktorLeistung(ZRFormulaNumber());
    SetVorwertPtr(nullptr, 1);
    SetFlag(refFlag, 'X');
    SetModified(1);
    return true;
  }

  const bool sf = !lv || lv->IsSFLV() || lv->IsSFCompLV();
  VorwertOption option;
  // For the SF kinds and for a position with parameters the defaults stand, which means by
  // reference, unless the SF branch further down switches to copying.
  if (!sf && !position->HasParameter()) option = ReadOptionPosItemVorwert(lv);

  // An own cost estimate.
  if (GetRealKostenAnsatzTree() && ask) {
    if (option.keepOwnKas) {
      SetFlag(refFlag, 'X');
    } else {
      ZRSColl<ZRString> texts;
      ZRString kind;
      kind.LoadOrDefault(IsLVItemPosition() ? 16569 : 16570, "");
      texts.Add(kind);
      texts.Add(GetOrdnungsZahl());
      texts.Add(GetKurzTextANSI());
      // Cancel leaves before anything has been written. Yes keeps the own estimate and marks the
      // item as not referring; any other answer deletes the estimate and lets the item refer to
      // the position.
      const int answer = Ask(lv, 7380, 3, 7, &texts);
      if (answer == kAnswerCancel) return false;
      if (answer == kAnswerYes) {
        SetVorwertPtr(position, 1);
        SetFlag(refFlag, 'X');
      } else {
        // Runs ahead of the deletion because the actions receive the tree itself.
        if (lv) theActionPool.ExecuteActionsFor(lv, 6163, 6163, GetRealKostenAnsatzTree());
        DeleteKostenansatzTree(GetRealKostenAnsatzTree());
        SetFlag(refFlag, ' ');
      }
    }
  } else {
    SetFlag(refFlag, ' ');
  }

  HandleTextReferences(position, textFlag);
  std::unique_ptr<ZRPtrArray<ZRLV*>> ownLvs;
  if (sf) {
    // An SF item copies only when it does not already refer to a previous value and both short
    // texts are filled; otherwise it stays by reference.
    if ((!old || !IsVorwertReferenced()) && !position->GetKurzText().IsEmpty() && !GetKurzText().IsEmpty()) {
      option.copyMode = 1;
      option.subtreeFlag = 1;
      if (!lvs) {
        // `lvs` points into this array until the tree copy further down has run, so it has to live
        // as long as the function.
        ownLvs = std::make_unique<ZRPtrArray<ZRLV*>>();
        lvs = ownLvs.get();
      }
      ZRPtrArray<ZRLV*> sources;
      if (ZRLV* source = position->GetLv()) sources.Add(source);
      if (lv) {
        ZRPtrArray<ZRLV*> vorwertLvs;
        lv->GetVorwertArray(lv, vorwertLvs, 1);
        for (int i = 0; i < vorwertLvs.GetSize(); ++i) {
          bool known = false;
          for (int j = 0; j < sources.GetSize(); ++j) known = known || sources.GetAt(j) == vorwertLvs.GetAt(i);
          if (!known) lvs->Add(vorwertLvs.GetAt(i));
        }
      }
    }
  } else if (!ZRLVLeistungsItem::GetEinheit()) {
    SetEinheit(position->GetEinheit());
  }

  // Returns at once if the Yes branch above has already set the link.
  SetVorwertPtr(position, 1);
  bool copied = false;
  if (option.copyMode != 0 && lv) {
    CopyDatanorm(*position, true);
    const bool chained = position->IsVorwertReferenced() && position->GetVorwert();
    // The position itself refers to a further previous value. Nothing is copied then: the item
    // stays linked with a blank flag, and the position's LV is registered in the base data of this
    // LV.
    if ((option.subtreeFlag != 1 || option.followChain) && chained) {
      SetFlag(refFlag, ' ');
      SetModified(1);
      if (ZRLV* source = position->GetLv()) lv->GetLVGrunddaten()->AddVorwert(source);
      return true;
    }
    SetFlag(refFlag, ' ');
    ZRLV::VorwertMap copies(8);
    ZRLVItem* copied0 = nullptr;
    // `copied0` receives the top of a separate copy, whose children or cost estimate are moved
    // into this item below. `copies` leads from a copy to the item it was made from.
    lv->CopyVorwertItemTree(this, copied0, nullptr, ZRNumber(1), option.subtreeFlag == 1 ? 1 : 0, lvs, 0, &copies,
                            -1);
    auto* copy = dynamic_cast<ZRLVLeistungsItem*>(copied0);
    if (copied0 && !copy) copied0->Delete();
    if (copy) {
      copied = true;
      // The temporary top copy goes; its entry belongs to this item.
      if (copies.Find(copy)) {
        ZRLVItem* from = copies.GetAt(copy);
        copies.RemoveKey(copy);
        copies.SetAt(this, from);
      }
      SetFlag(refFlag, 'X');
      // Usable only while `copy` is alive, since it deletes it. The link goes back through the
      // base class, without the side effects of the override, and the modified bit is written
      // after the setters so that none of them can leave it changed.
      auto undo = [&] {
        RestoreOwnFields(oldFields);
        ZRLVLeistungsItem::SetVorwertPtr(old, 0);
        SetVorwertFaktorLeistung(oldFactor);
        SetFlag(refFlag, oldFlag);
        SetStateBits(ZRP_MODIFIED, wasModified);
        copy->Delete();
        return false;
      };
      if (copy->HasChilds()) {
        if (GetRealKostenAnsatzTree()) {
          if (Ask(lv, 11344, 3, 6) != kAnswerYes) return undo();
          DeleteKostenansatzTree(GetRealKostenAnsatzTree());
        }
        std::vector<ZRLVItem*> children(copy->GetNumChilds(), nullptr);
        // Taken out from the back so that the remaining indexes stay valid, then added from the
        // front to keep the order: three children leave as 2, 1, 0 and arrive as 0, 1, 2.
        for (int i = copy->GetNumChilds() - 1; i >= 0; --i) {
          children[i] = copy->GetChildItemAt(i);
          copy->RemoveChildAt(i, 0);
        }
        for (ZRLVItem* child : children) {
          lv->AddChild(this, child);
          theActionPool.ExecuteActionsFor(lv, 7619, 0, child);
        }
        theActionPool.ExecuteActionsFor(lv, 7618, 0, this);
        theActionPool.ExecuteActionsFor(lv, 7617, 0, this);
      } else if (ZRLVKostenAnsatzItem* copiedRoot = copy->ReleaseKostenAnsatzTree()) {
        if (!GetRealKostenAnsatzTree()) {
          SetKostenAnsatzTree(copiedRoot);
        } else {
          auto* ownRoot = dynamic_cast<ZRLVKostenAnsatzRoot*>(GetRealKostenAnsatzTree());
          // Nonzero means the two estimates were not merged. After a Yes, or without `ask`, the
          // copied tree then replaces the own one.
          const int refused = ownRoot ? ownRoot->Merge(dynamic_cast<ZRLVKostenAnsatzRoot*>(copiedRoot)) : 0;
          if (refused) {
            if (ask && Ask(lv, 11345, 4, 6) != kAnswerYes) {
              // The released tree is handed back first, so that it is on the copy when undo
              // deletes that.
              copy->SetKostenAnsatzTree(copiedRoot);
              return undo();
            }
            DeleteKostenansatzTree(GetRealKostenAnsatzTree());
            SetKostenAnsatzTree(copiedRoot);
          } else {
            copy->DeleteKostenansatzTree(copiedRoot);
          }
        }
      }
      ZRStructure* structure = lv->GetOZStruktPtr();
      const bool renumber = option.copyMode == 2 && structure && structure->IsNumeric(0);
      lv->ExtendOzForNewItems(this, renumber ? 1 : 0, 0);
      // Uses the map with the entry moved to this item above, and has to run before the copy is
      // deleted.
      lv->CopyGLDVorwertConnection(this, &copies);
      copy->Delete();
    }
    // Mode 2 needs the link until the copying is done and drops it only here.
    if (option.copyMode == 2) SetVorwertPtr(nullptr, 1);
    SetFlag(refFlag, 'X');
  }

  SetComponentContainer(nullptr);
  int added = 0;
  if (lv) {
    // The single container was dropped above because the item may have gained children; the whole
    // subtree gets its containers here.
    added = lv->SetComponentContainerForSubtree(this);
    if (copied) lv->CalculateTreePart(this, lv);
    if (added) theActionPool.ExecuteActionsFor(lv, 1084, 0, nullptr);
    theActionPool.ExecuteActionsFor(lv, 4931, 0, this);
  }
  SetModified(1);
  return true;
}
