#pragma once
// ZRLVSpur: a lineage record between linked LVs (where an item came from or
// went to). The part the calculation relies on: whether the record leads to a
// target SCC (bit 0x1 of its flags). The order LV adds the rest.

class ZRLVSpur {
 public:
  ZRLVSpur() = default;
  virtual ~ZRLVSpur() = default;
  long GetFlags() const { return m_flags; }
  void SetFlags(long flags) { m_flags = flags; }
  virtual bool GetWohinSCC() const { return (m_flags & 0x1) != 0; }

 private:
  long m_flags = 0;
};
