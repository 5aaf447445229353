#pragma once
// The object description of a report and the parameters the report engine
// hands to a data source.
//
// A report data source declares its report as a tree of numbered elements:
// the root, values (single fields or objects), lists and parameters. Ids are
// resource-string ids of the application. The engine walks this tree and
// asks the source for each element (ZRInterface's report protocol).

#include <vector>

#include "support/ZRNode.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRRefObjectDescriptionItem : public ZRNode {
 public:
  // The kinds of an element.
  enum : unsigned { eRoot = 0, eValue = 3480, eList = 3492, eParameter = 3019 };

  // parentId is the enclosing list's id, 0 at the top level.
  ZRRefObjectDescriptionItem(unsigned id, unsigned parentId, unsigned kind, std::vector<ZRString> texts = {},
                             std::vector<ZRString> parameters = {});

  unsigned GetId() const { return m_id; }
  unsigned GetParentId() const { return m_parentId; }
  unsigned GetKind() const { return m_kind; }
  bool IsList() const { return m_kind == eList; }
  const std::vector<ZRString>& GetTexts() const { return m_texts; }
  const std::vector<ZRString>& GetParameters() const { return m_parameters; }
  // The child at the index as a description item (null outside).
  ZRRefObjectDescriptionItem* GetItemAt(int index) const;
  int GetItemCount() const;

 private:
  unsigned m_id;
  unsigned m_parentId;
  unsigned m_kind;
  std::vector<ZRString> m_texts;
  std::vector<ZRString> m_parameters;
};

class ZRRefObjectDescription {
 public:
  ZRRefObjectDescription() = default;
  // The description owns its tree: a copy would let two descriptions delete it.
  ZRRefObjectDescription(const ZRRefObjectDescription&) = delete;
  ZRRefObjectDescription& operator=(const ZRRefObjectDescription&) = delete;
  virtual ~ZRRefObjectDescription();

  // Hands the root over; a former tree of its own is deleted.
  void SetObjectDescriptionTree(ZRRefObjectDescriptionItem* root);
  ZRRefObjectDescriptionItem* GetObjectDescriptionTree() const { return m_root; }
  void SetRefObjectId(unsigned id) { m_refObjectId = id; }
  unsigned GetRefObjectId() const { return m_refObjectId; }

 private:
  ZRRefObjectDescriptionItem* m_root = nullptr;
  unsigned m_refObjectId = 0;
};

// One element of the parameter array given to GotoChild: a list of value texts.
class ZRParameterWithRTTI {
 public:
  ZRParameterWithRTTI() = default;
  explicit ZRParameterWithRTTI(std::vector<ZRString> values) : m_values(std::move(values)) {}

  const std::vector<ZRString>& GetValues() const { return m_values; }
  void AddValue(const ZRString& value) { m_values.push_back(value); }

  // The first text of the parameter at the index, read as a number in the
  // locale's notation, as a long. No array, no parameter at the index, no text
  // or a text that is no number give the fallback; reading never raises.
  static long GetLongParameter(const ZRPtrArray<ZRParameterWithRTTI*>* parameters, int index, long fallback = 0);

 private:
  std::vector<ZRString> m_values;
};
