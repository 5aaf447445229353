#pragma once
// The OZ structure grown to hold the internal positions below an item: an
// item whose internal positions nest deeper than the structure has internal
// levels cannot number them, and they would keep OZs from elsewhere.

class ZRLVItem;
class ZRLVItemTree;
class ZRStructure;

namespace korvel {

// Appends internal-position levels to the structure until it has as many as
// the deepest internal position below the item needs (the depth measured over
// position items, the item included). Answers how many levels were appended.
int AppendMissingInternLevels(ZRLVItemTree& tree, ZRLVItem* item, ZRStructure& structure);

}  // namespace korvel
