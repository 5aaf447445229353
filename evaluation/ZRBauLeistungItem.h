#pragma once
// ZRBauLeistungItem: a row of the construction-performance evaluation. The
// part the items rely on: its item type, which tells an item's GKT sum for
// the row what to combine (types 4 to 9).

class ZRBauLeistungItem {
 public:
  explicit ZRBauLeistungItem(int typ = 0) : m_typ(typ) {}
  virtual ~ZRBauLeistungItem() = default;
  virtual int GetTyp() const { return m_typ; }
  void SetTyp(int typ) { m_typ = typ; }

 private:
  int m_typ;
};
