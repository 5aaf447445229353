#pragma once
// The table layout of a persistent class, made from its declarations (the
// DX_DECLARE pass of its DoDataExchange). Internal to the platform layer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ZRDataExchange.h"
#include "platform/ZRModelObject.h"

namespace korvel::platform {

struct ColumnDecl {
  std::string table;   // as declared (may be ALL_TABLES)
  std::string column;
  std::string member;
  ZRColType type;
  unsigned short classId;
  int tableIdx = -1;
  int colIdx = -1;
  // The names' addresses as declared, kept only where they lie in read-only
  // memory of the program's image (string literals): those bytes cannot
  // change, so the same address names the same column without a comparison.
  const char* tableAt = nullptr;
  const char* columnAt = nullptr;
};

struct TableSchema {
  std::string name;
  std::vector<std::string> columns;
  std::vector<ZRColType> types;
  int FindColumn(const std::string& c) const;
};

struct KeyedSetDecl {
  std::string childClass;
  std::string fkMember;
  std::string setMember;
};

struct ClassSchema {
  const ZRRuntimeClass* rc = nullptr;
  unsigned short number = 0;
  std::vector<TableSchema> tables;  // tables[0] is the main table
  std::vector<ColumnDecl> decls;    // in declaration order
  std::vector<KeyedSetDecl> sets;
  bool hasOwnedChildren = false;    // declares sets or single owned children
  bool deletesOwnedChildren = false;  // owned children written with the owner go with it

  void AddDecl(const char* table, const char* column, const char* member, ZRColType type,
               unsigned short classId);
  void Finish();
  int FindTable(const std::string& name) const;
  const ColumnDecl* FindMember(const std::string& member) const;
};

// The index of an owner column: only the rows that hold an id, ordered by the
// id and then by the row's own object id.
std::string ObjIdIndexSql(const std::string& table, const std::string& column);
// True when (table, column) is where the children of some class's keyed set
// keep their owner's id (the column the load of an owner's children reads
// by). Only these object-id columns carry an index: the other references
// are read with their rows and never searched by, and each index would cost
// every save of a row that fills it.
bool IsOwnerColumn(const std::string& table, const std::string& column);
// A reference column that the model searches by value (a count of the rows
// that refer to one object): it gets the index of an owner column too.
void RegisterSearchedColumn(const std::string& table, const std::string& column);
// Owner columns and searched columns: the object-id columns with an index.
bool IsIndexedColumn(const std::string& table, const std::string& column);
// The load of the rows whose column fkColumn holds one owner's id (bound as
// ?1), every column of the table, in object-id order.
std::string ChildLoadSql(const std::string& table, const std::vector<std::string>& columns,
                         const std::string& fkColumn);

// True when the text lies in read-only memory of a loaded image (a string
// literal): its bytes stay as they are while the program runs, so its
// address alone can name it.
bool IsImmutableText(const char* text);

// True when some registered owner id names the member (of whatever class):
// a member that is none needs no look-up of the object's class.
//
//
// Every stored column asks, by the literal naming its member: the answer is
// kept per address until the registered members change, in one of the two
// slots of a pair chosen by the address, and a kept answer is read here
// without a call.
struct MemberAnswer {
  const char* member = nullptr;
  unsigned generation = 0;  // of the registered members it was given for
  bool registered = false;
};
inline constexpr std::size_t kMemberAnswerPairs = 2048;
extern MemberAnswer g_memberAnswers[2 * kMemberAnswerPairs];
extern unsigned g_memberGeneration;
inline MemberAnswer* MemberAnswerPair(const char* member) {
  // The names of members lie at least four bytes apart (three letters and
  // the end); two of them a multiple of pairs apart share a pair.
  return g_memberAnswers + 2 * ((reinterpret_cast<std::uintptr_t>(member) >> 2) % kMemberAnswerPairs);
}
// The answer kept for the member under the current registrations, if any.
inline const MemberAnswer* KeptMemberAnswer(const char* member) {
  const MemberAnswer* pair = MemberAnswerPair(member);
  for (int way = 0; way < 2; ++way)
    if (pair[way].member == member && pair[way].generation == g_memberGeneration) return pair + way;
  return nullptr;
}
bool AskRegisteredMember(const char* member);
inline bool IsRegisteredMember(const char* member) {
  if (const MemberAnswer* kept = KeptMemberAnswer(member)) return kept->registered;
  return AskRegisteredMember(member);
}

// True for [A-Za-z_][A-Za-z0-9_]*.
bool IsIdentifier(const std::string& name);
const char* SqlType(ZRColType type);

// The schema of a registered concrete class, made on first use. Raises
// ZRDbException for a class that cannot be created or declares a name that is
// no identifier.
const ClassSchema& GetClassSchema(const ZRRuntimeClass* rc);

}  // namespace korvel::platform
