/*
 * Drives a data source through its element tree and collects the answers into nested records.
 * RunReport picks the description and brackets the walk; Walker recurses through it, handling
 * lists, parameters and values each in their own way, and Transcript flattens the finished tree
 * into text. The source is a cursor with state, so each element entered successfully must be left
 * through GotoParent before its sibling is visited.
 */
#include "tools/ReportEngine.h"

#include <memory>

#include "platform/ZRInterface.h"
#include "platform/ZRRefObjectDescription.h"
#include "support/ZRPtrArray.h"

namespace korvel::report {

namespace {

// Holds only references, so the source and the options must outlive it. The two counters describe
// the current recursion position and are put back when an element is left.
class Walker {
 public:
  Walker(ZRInterface& source, const EngineOptions& options) : m_source(source), m_options(options) {}

  // The children of an element; enclosingId is the element that becomes
  // current again after each child.
  void WalkChildren(const ZRRefObjectDescriptionItem& element, unsigned enclosingId, ReportRecord& record) {
    for (int i = 0; i < element.GetItemCount(); ++i) {
      if (const ZRRefObjectDescriptionItem* child = element.GetItemAt(i)) Walk(*child, enclosingId, record);
    }
  }

 private:
  // The parameter array of the element, owned by the walker for the call.
  struct Parameters {
    std::vector<std::unique_ptr<ZRParameterWithRTTI>> owned;
    ZRPtrArray<ZRParameterWithRTTI*> array;
  };

  // A zero result means the element was not entered: Walk then records nothing and must not call
  // GotoParent. The array holds raw pointers into `owned`, so both have to live until GotoChild
  // returns.
  int EnterElement(unsigned id) {
    auto found = m_options.parameters.find(id);
    if (found == m_options.parameters.end()) return m_source.GotoChild(id, nullptr);
    Parameters parameters;
    for (const auto& texts : found->second) {
      std::vector<ZRString> values(texts.begin(), texts.end());
      parameters.owned.push_back(std::make_unique<ZRParameterWithRTTI>(std::move(values)));
      parameters.array.Add(parameters.owned.back().get());
    }
    return m_source.GotoChild(id, &parameters.array);
  }

  void Walk(const ZRRefObjectDescriptionItem& element, unsigned enclosingId, ReportRecord& record) {
    const unsigned id = element.GetId();
    switch (element.GetKind()) {
      case ZRRefObjectDescriptionItem::eList: {
        if (!EnterElement(id)) return;
        ReportList list;
        list.id = id;
        list.owner = m_owner;
        // A list's rows are records of their own: their fields belong to no object.
        const unsigned owner = m_owner;
        // Clearing the owner here keeps fields inside rows from being tied to the object around
        // the list; the guard restores it on every exit, exceptions included.
        m_owner = 0;
        struct RestoreOwner {
          unsigned& slot;
          unsigned value;
          ~RestoreOwner() { slot = value; }
        } restore{m_owner, owner};
        // The value field of a list trimmed at its ends; its empty rows wait
        // until a row with a value follows.
        auto trimmed = m_options.trimEmptyEnds.find(id);
        // Tested before the depth is raised, so a list directly at the top is never trimmed, even
        // with an entry in the options.
        const bool trim = trimmed != m_options.trimEmptyEnds.end() && m_listDepth > 0;
        std::vector<ReportRecord> pending;
        ++m_listDepth;
        struct LeaveList {
          int& depth;
          ~LeaveList() { --depth; }
        } leave{m_listDepth};
        m_source.Reset();
        for (std::size_t walked = 0; !m_source.IsDone(); ++walked) {
          // Counts rows walked, not rows kept, so trimmed rows use up the cap too.
          if (walked >= m_options.maxRowsPerList) {
            list.capped = true;
            break;
          }
          ReportRecord row;
          row.level = m_source.GetLevel();
          WalkChildren(element, id, row);
          if (trim && !HasValue(row, trimmed->second)) {
            // Empty rows before the first value are dropped, later ones wait. With values 0, 5, 0,
            // 7, 0 the first is dropped, the middle 0 is added ahead of 7, and the last stays in
            // `pending` and is lost with it.
            if (!list.rows.empty()) pending.push_back(std::move(row));
          } else {
            for (ReportRecord& waiting : pending) list.rows.push_back(std::move(waiting));
            pending.clear();
            list.rows.push_back(std::move(row));
          }
          m_source.Next();
        }
        record.lists.push_back(std::move(list));
        m_source.GotoParent(enclosingId);
        return;
      }
      case ZRRefObjectDescriptionItem::eParameter: {
        if (!EnterElement(id)) return;
        auto value = m_options.parameterValues.find(id);
        m_source.SetValue(value == m_options.parameterValues.end() ? 0 : value->second);
        m_source.GotoParent(enclosingId);
        return;
      }
      case ZRRefObjectDescriptionItem::eRoot:
        WalkChildren(element, id, record);
        return;
      default: {
        if (!EnterElement(id)) return;
        auto picture = m_options.pictures.find(id);
        ZRString text;
        ZRString answer =
            m_source.GetValue(text, picture == m_options.pictures.end() ? ZRString() : ZRString(picture->second));
        record.fields.emplace_back(id, std::string(answer));
        // Pads with 0 so that owners[i] always belongs to fields[i]. The field is stored before
        // its children are walked, so a parent precedes them in the same record.
        record.owners.resize(record.fields.size() - 1);
        record.owners.push_back(m_owner);
        const unsigned owner = m_owner;
        m_owner = id;
        WalkChildren(element, id, record);
        m_owner = owner;
        m_source.GotoParent(enclosingId);
        return;
      }
    }
  }

  // Whether the row's field holds a value: a text with a digit other than 0.
  static bool HasValue(const ReportRecord& row, unsigned field) {
    for (const auto& [id, text] : row.fields)
      if (id == field) return text.find_first_of("123456789") != std::string::npos;
    return false;
  }

  ZRInterface& m_source;
  const EngineOptions& m_options;
  int m_listDepth = 0;  // the lists the walk is in
  unsigned m_owner = 0;  // the value element whose children are walked, 0 for none
};

// A record's own fields come before its lists, depth first. Row numbers index the rows kept, so
// after trimming they start at 0 with the first row that has a value.
void AppendTranscript(const ReportRecord& record, const std::string& path, long row, std::string& out) {
  for (const auto& [field, text] : record.fields) {
    out += path + "\t" + std::to_string(row) + "\t" + std::to_string(field) + "\t" + text + "\n";
  }
  for (const ReportList& list : record.lists) {
    const std::string listPath = path + "/" + std::to_string(list.id);
    for (std::size_t i = 0; i < list.rows.size(); ++i) AppendTranscript(list.rows[i], listPath, long(i), out);
  }
}

}  // namespace

ReportRun RunReport(ZRInterface& source, const EngineOptions& options, const ZRRefObjectDescriptionItem* description) {
  if (!description) {
    ZRRefObjectDescription* own = source.GetRefObjectDescription();
    description = own ? own->GetObjectDescriptionTree() : nullptr;
  }
  ReportRun run;
  // Runs even without a description, as does AfterGenerateReport; the result is then an empty run
  // with rootId 0.
  source.InitializeForReport();
  if (description) {
    run.rootId = description->GetId();
    Walker walker(source, options);
    walker.WalkChildren(*description, description->GetId(), run.top);
  }
  source.AfterGenerateReport();
  return run;
}

std::string Transcript(const ReportRun& run) {
  std::string out;
  AppendTranscript(run.top, std::to_string(run.rootId), -1, out);
  return out;
}

}  // namespace korvel::report
