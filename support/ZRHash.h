#pragma once
// Hash functions of the keyed containers. A container is given the function of
// its key type when it is constructed; the start slot of a key is its hash
// reduced modulo the number of slots (see ZRHashSlot).

#include <cstdint>
#include <type_traits>

#include "support/ZRString.h"

// Texts: from the last character to the first, h = (h * 61 + c) & 0x3FFFFFF
// with c the character as a signed byte.
int HashString(const ZRString& key);

// Signed integer keys (and the unsigned field ids): the magnitude of the key
// taken as signed. The magnitude of -2^31 does not fit an int; it is handed
// back as the same bit pattern, which ZRHashSlot reduces as unsigned.
int HashInt(const int& key);
int HashInt(const unsigned int& key);
int HashInt(const long& key);
int HashInt(const short& key);

// Byte keys: the value.
int HashByte(const unsigned char& key);

// Pointer keys and other unsigned integer keys: the value itself. Addresses
// wider than 32 bits are folded (upper word XOR lower word).
int GetHashValue(const unsigned int& key);
int GetHashValue(const unsigned long& key);
int GetHashValue(const unsigned short& key);
int GetHashValueOfAddress(const void* key);
template <class T>
int GetHashValue(T* const& key) {
  return GetHashValueOfAddress(static_cast<const void*>(key));
}

// The start slot of a hash in a table of `size` slots (size > 0). The hash is
// reduced as an unsigned 32-bit word, so that no hash (addresses of 2^31 and
// above, HashInt of -2^31) can give a negative slot.
inline int ZRHashSlot(int hash, int size) {
  return static_cast<int>(static_cast<std::uint32_t>(hash) % static_cast<std::uint32_t>(size));
}
