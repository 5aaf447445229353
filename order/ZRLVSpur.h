#pragma once
// ZRLVSpur: a lineage record between linked LVs (where an item came from or
// went to). The parts the calculation and the drop check rely on: whether the
// record leads to a target SCC (bit 0x1 of its flags) and the item it came
// from. The order LV adds the rest.

class ZRLVItem;

class ZRLVSpur {
 public:
  ZRLVSpur() = default;
  explicit ZRLVSpur(ZRLVItem* woher) : m_woher(woher) {}
  virtual ~ZRLVSpur() = default;
  long GetFlags() const { return m_flags; }
  void SetFlags(long flags) { m_flags = flags; }
  virtual bool GetWohinSCC() const { return (m_flags & 0x1) != 0; }
  // The item the record's item came from, null when none.
  virtual ZRLVItem* GetWoherLeistItem() const { return m_woher; }
  void SetWoherLeistItem(ZRLVItem* item) { m_woher = item; }

 private:
  long m_flags = 0;
  ZRLVItem* m_woher = nullptr;
};
