// Lines that leave an estimate tree for good.

#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"

void ZRLV::TrashKostenAnsatzLine(ZRLVKostenAnsatzItem* line) {
  if (!line) return;
  for (int i = 0; i < m_kasTrashcan.GetSize(); ++i)
    if (m_kasTrashcan.GetAt(i) == line) return;
  line->IncrRefCounter();
  m_kasTrashcan.Add(line);
  // A line that stood in a tree carried the tree's hold; out of the tree it
  // is the trash can's alone (besides the aggregate's while its row lives).
  if (m_aggr && m_aggr->m_lineHeld.erase(line)) line->Delete();
}
