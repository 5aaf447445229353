#pragma once
// Proves that nothing a persistent class stores is lost on the road the
// application takes: every column the class declares is given a value that is
// not the object's current one (through the class's own load pass, so the
// members hold what a row with those values would give them), the object is
// marked modified, its owner is saved, the file is opened over a new
// connection, the object is found again there, and both the stored row and
// the members read back (through the class's own store pass) are compared
// with what was set. The first difference is named.
//
// Object-id and blob columns are references and lists of references: they
// keep what the test set (a made-up id would not resolve), and are compared
// all the same. Columns whose value the class checks, or that the save fills
// itself, are given by the test (`use`, `expect`).

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ZRDatabase.h"

namespace korvel::test {

// One stored value as SQLite holds it.
struct RtValue {
  enum Kind { Null, Int, Real, Text, Blob } kind = Null;
  long long i = 0;
  double d = 0;
  std::string bytes;  // text or blob

  static RtValue OfInt(long long v) { return {Int, v, 0, {}}; }
  static RtValue OfReal(double v) { return {Real, 0, v, {}}; }
  static RtValue OfText(std::string v) { return {Text, 0, 0, std::move(v)}; }
  static RtValue OfBlob(std::string v) { return {Blob, 0, 0, std::move(v)}; }
  static RtValue OfNull() { return {}; }
  bool operator==(const RtValue& o) const;
  std::string Describe() const;
};

struct RoundTripOptions {
  // Columns left as the object holds them (owners, parents, child numbers...).
  std::set<std::string> keep;
  // Values to set instead of the made-up ones (a column whose value the
  // class checks or parses).
  std::map<std::string, RtValue> use;
  // Columns the save fills itself: the value they must hold afterwards.
  std::map<std::string, RtValue> expect;
};

// Finds the object again in the database of a new connection (which the
// caller's function may load through the object's owner).
using RtReload = std::function<ZRPersistent*(ZRDatabase& db, const ZRPObjId& id)>;

// Runs the round trip for `object`, saved by saving `owner` (which may be the
// object itself) in the object's database. Answers "" when every column and
// every member came back as set, else a text naming the first difference.
std::string RoundTrip(ZRPersistent* object, ZRPersistent* owner, const RtReload& reload,
                      const RoundTripOptions& options = {});

// The object as loading it by id finds it (for business objects).
RtReload ReloadById();
// The item or line as its LV's item tree brings it back: the LV is loaded by
// id, its tree is built, and the object is looked up among what that loaded.
RtReload ReloadThroughLv(const ZRPObjId& lvId);

// The options every LVLEIST row needs: the columns the save fills from the
// item's own arrays and place (CHILDNUM, STATUS, KENNZ) are kept, and the
// numbers with a formula or a currency are given in their stored text form.
RoundTripOptions LvLeistRowOptions();

// The values the class's store pass writes for the object, by column name.
std::map<std::string, RtValue> CaptureColumns(ZRPersistent* object);

}  // namespace korvel::test
