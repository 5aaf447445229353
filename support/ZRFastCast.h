#pragma once
// dynamic_cast for the hot paths of the calculation and the tree build.
//
// A dynamic_cast walks the class hierarchy of the object and compares type
// names as strings on the way (types are shared across the library's
// boundary), several hundred instructions per cast. Its answer depends only
// on the object's virtual table as seen through the source pointer (the
// table names the dynamic type and the position of the source subobject in
// it) and on the two static types: so per cast the answer is remembered per
// table, as the offset from the source to the result (or "none"), in a small
// direct-mapped cache. A table not in the cache takes the ordinary
// dynamic_cast, whose answer then fills its slot.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace korvel {

namespace fastcast {

struct Slot {
  const void* table = nullptr;
  std::ptrdiff_t offset = 0;
  bool none = true;
};

constexpr std::size_t kSlots = 16;

inline std::size_t SlotOf(const void* table) {
  const auto bits = reinterpret_cast<std::uintptr_t>(table);
  return (bits >> 3 ^ bits >> 7) & (kSlots - 1);
}

}  // namespace fastcast

// FastCast<To*>(p): the same answer as dynamic_cast<To*>(p) for a pointer to
// a polymorphic class (null gives null).
template <class ToPtr, class From>
ToPtr FastCast(From* p) {
  static_assert(std::is_pointer_v<ToPtr>, "FastCast casts pointers");
  static_assert(std::is_polymorphic_v<From>, "FastCast needs a polymorphic source");
  using Byte = std::conditional_t<std::is_const_v<std::remove_pointer_t<ToPtr>>, const char, char>;
  if (!p) return nullptr;
  // The first word of a polymorphic subobject is its virtual table pointer;
  // it is read as bytes, without touching the object through another type.
  const void* table = nullptr;
  std::memcpy(&table, static_cast<const void*>(p), sizeof table);
  // The library is linked, never loaded later: its thread-local caches take
  // the initial-exec model, read without a call per cast.
  [[gnu::tls_model("initial-exec")]] thread_local fastcast::Slot slots[fastcast::kSlots];
  fastcast::Slot& slot = slots[fastcast::SlotOf(table)];
  if (slot.table != table) {
    ToPtr result = dynamic_cast<ToPtr>(p);
    slot.table = table;
    slot.none = result == nullptr;
    slot.offset = result ? reinterpret_cast<const char*>(result) - reinterpret_cast<const char*>(p) : 0;
    return result;
  }
  if (slot.none) return nullptr;
  // const_cast only undoes the const this function added to read the bytes:
  // the result keeps the constness the caller asked for.
  auto* bytes = const_cast<Byte*>(reinterpret_cast<const char*>(p));
  return reinterpret_cast<ToPtr>(bytes + slot.offset);
}

// ExactOrCast<Exact, To>(p): FastCast<To*>(p), answered first by the type's
// address when the object is exactly of the common kind Exact. The getters of
// a run ask such casts several times per value; another type, or another
// copy of the type's record, still takes the cast cache.
template <class Exact, class To, class From>
To* ExactOrCast(From* p) {
  static_assert(std::is_base_of_v<To, Exact>, "the exact kind must be a To");
  if (p && &typeid(*p) == &typeid(Exact)) return static_cast<Exact*>(p);
  return FastCast<To*>(p);
}

}  // namespace korvel
