#pragma once
// The framework's element-assignment dialog and its list columns, as far as
// the model fills them. Nothing is shown here: the dialog records the rows
// and tree places it was given, in order, for the host and tests to read.

#include <vector>

#include "support/ZRSColl.h"
#include "support/ZRString.h"

// One list column: header text id, alignment (0 left, 1 right), width and a
// further switch that the model sets to 1.
class ZRListCtrlColumn {
 public:
  ZRListCtrlColumn() = default;
  ZRListCtrlColumn(unsigned headerId, int alignment, int width, int flag = 1)
      : m_headerId(headerId), m_alignment(alignment), m_width(width), m_flag(flag) {}
  unsigned GetHeaderId() const { return m_headerId; }
  int GetAlignment() const { return m_alignment; }
  int GetWidth() const { return m_width; }
  int GetFlag() const { return m_flag; }

 private:
  unsigned m_headerId = 0;
  int m_alignment = 0;
  int m_width = 0;
  int m_flag = 1;
};

class ZRBOElementZuordnungDlg {
 public:
  // The column texts of an element (registered once per element).
  struct Row {
    const void* element = nullptr;
    std::vector<ZRString> columns;
    int flag = 0;
  };
  // A place in the dialog's tree.
  struct Node {
    const void* parent = nullptr;
    const void* element = nullptr;
    ZRString text;
    int leaf = 0;
    unsigned image = 0;
    unsigned selectedImage = 0;
  };

  virtual ~ZRBOElementZuordnungDlg() = default;
  // Registers the column texts of an element.
  virtual void AddItem(const void* element, const ZRSColl<ZRString>& columns, int flag) {
    Row row{element, {}, flag};
    for (int i = 0; i < columns.GetSize(); ++i) row.columns.push_back(columns.GetAt(i));
    m_rows.push_back(row);
  }
  // Places an element below its parent (null: at the top).
  virtual void AddItem(const void* parent, const void* element, const ZRString& text, int leaf, unsigned image,
                       unsigned selectedImage) {
    m_nodes.push_back(Node{parent, element, text, leaf, image, selectedImage});
  }
  const std::vector<Row>& GetRows() const { return m_rows; }
  const std::vector<Node>& GetNodes() const { return m_nodes; }

 private:
  std::vector<Row> m_rows;
  std::vector<Node> m_nodes;
};
