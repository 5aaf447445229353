#pragma once
// The generator of field accesses shared by the field-interface fuzz target
// and its seeded run in the test suite: it reads operations from bytes and
// applies them to the field interface of an LV. One operation: a row (items
// of every kind, view rows, base-data records, header keys, comparison keys,
// null), a field id (every id the interface knows, range ends and beyond, or
// any 32-bit id), a value type with a direction (read or write) and a value
// (empty, huge, negative, NaN, long and odd texts, formulas, objects).
//
// Any exception that leaves the interface, and any change of the
// dictionaries' sizes, is a fault: Apply answers false.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "fields/ZRLVInterface.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRDate.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRString.h"

namespace korvel::fuzzgen {

struct World {
  ZRLVInterface* fields = nullptr;
  std::vector<ZRModelObject*> rows;     // row objects; null among them
  std::vector<ZRModelObject*> objects;  // values of object writes; null among them
  // Ranges of field ids an interface of its own serves ([first, last]), drawn
  // from beside the known ids; none for the LV field interface.
  std::vector<std::pair<unsigned, unsigned>> ranges;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Done() const { return m_at >= m_size; }
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::uint32_t Word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  double Double() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | Byte();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  ZRString Text(std::size_t max) {
    const std::size_t n = std::min<std::size_t>(Byte() % (max + 1), m_size - std::min(m_at, m_size));
    ZRString text(reinterpret_cast<const char*>(m_data + m_at), n);
    m_at += n;
    return text;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// Field ids the interface treats on its own, dictionary ids and range ends.
inline const std::vector<unsigned>& KnownIds() {
  static const std::vector<unsigned> ids = {
      2762,  2824,  2825,  2826,  2827,  2828,  2829,  2830,  2855,  2890,  2896,  3266,  3407,  3408,  3411,
      3412,  3642,  3643,  3906,  3944,  4454,  4722,  4728,  4729,  4730,  4732,  4779,  4780,  4782,  4783,
      4784,  4855,  4856,  4857,  4859,  4862,  4863,  4864,  5167,  5228,  5297,  5441,  5464,  5521,  5522,
      5547,  5943,  6342,  6901,  6902,  7120,  7147,  7299,  7592,  7593,  7848,  9170,  9179,  9228,  9229,
      9241,  9274,  9365,  9383,  9426,  9486,  9638,  9639,  9640,  9699,  9700,  9710,  9730,  9911,  10177,
      10575, 10589, 10644, 10645, 10646, 10654, 10669, 10670, 10671, 11302, 11303, 11873, 12117, 12158, 12162,
      12163, 12164, 12165, 13468, 13959, 14142, 14297, 15242, 15878, 15994, 16472, 16573, 16820, 17607, 17661,
      17711, 17929, 17930, 18005, 18316, 18317, 18498, 18499, 18500, 19265, 19266, 19267, 19268, 19269, 19270,
      19271, 19272, 19637, 19638, 19639, 19973, 20064, 20090, 20426, 20455, 20456, 20580, 20593, 20594, 20865,
      20948, 20997, 21294, 21360, 21485, 21493, 21602, 21603, 21619, 21620, 21621, 21622, 21623, 21624, 22442,
      22943, 23023, 23024, 23076, 23087, 23799, 23800, 23801, 23896, 23897, 44999, 45000, 46999, 47000, 47001,
      47002, 48999, 49000, 49001, 49999, 50000, 50999, 51000, 52999, 53000, 53001, 53002, 54999, 55000, 74000,
      74001, 74999, 75000, 0,     1,     4294967295u};
  return ids;
}

inline std::uintptr_t Key(Reader& in) {
  static const std::uintptr_t keys[] = {0, 20582, 20583, 20584, 45000, 45001, 45003, 46999, 53000, 53001,
                                        54999, 4140, 4142, 4143, 4795, 4797, 4800, 4801, 1};
  const std::uint8_t pick = in.Byte();
  if (pick < 200) return keys[pick % (sizeof keys / sizeof keys[0])];
  return in.Word();
}

inline ZRNumber Number(Reader& in) {
  switch (in.Byte() % 8) {
    case 0:
      return ZRNumber();
    case 1:
      return ZRNumber(std::numeric_limits<double>::quiet_NaN());
    case 2:
      return ZRNumber(1e300);
    case 3:
      return ZRNumber(-1e19);
    case 4:
      return ZRNumber(-static_cast<double>(in.Byte()));
    case 5:
      return ZRNumber(0);
    case 6: {
      const double d = in.Double();
      return ZRNumber(std::isfinite(d) ? d : 1.0);
    }
    default:
      return ZRNumber(static_cast<double>(in.Byte()) / 4.0);
  }
}

inline ZRString Text(Reader& in) {
  static const char* const texts[] = {"", "01.10", "01", "99.10", "EUR", "CHF", "K1", "&X&*2", "1+", "/0",
                                      "01.0010", "\t\t", "\xff\xfe", "A"};
  const std::uint8_t pick = in.Byte();
  if (pick < 120) return texts[pick % (sizeof texts / sizeof texts[0])];
  if (pick < 130) return ZRString(static_cast<std::size_t>(in.Byte()) * 3 + 51, 'Z');
  return in.Text(80);
}

inline ZRFormulaNumber FormulaNumber(Reader& in) {
  ZRFormulaNumber n(Number(in));
  if (in.Byte() % 4 == 0) n.SetFormulaText(Text(in));
  return n;
}

inline ZRString Currency(Reader& in) {
  static const char* const codes[] = {"EUR", "CHF", "", "XYZ"};
  return codes[in.Byte() % 4];
}

inline std::vector<int> DictionarySizes() {
  using I = ZRLVInterface;
  return {I::GetNumberDictItem().GetCount(),           I::GetFormulaNumberDictItem().GetCount(),
          I::GetExtNumberDictItem().GetCount(),        I::GetExtNumber2DictItem().GetCount(),
          I::GetStringDictItem().GetCount(),           I::GetVoidPtrCObjectDictItem().GetCount(),
          I::GetExtNumberDictKasViewItem().GetCount(), I::GetFormulaExtNumberDictKasViewItem().GetCount(),
          I::GetStringDictKasViewItem().GetCount(),    I::GetVoidPtrCObjectDictKasViewItem().GetCount(),
          I::GetNumberDictBasisIpd().GetCount(),       I::GetFormulaNumberDictBasisIpd().GetCount(),
          I::GetStringDictBasisIpd().GetCount(),       I::GetVoidPtrCObjectDictBasisIpd().GetCount()};
}

// Applies one operation; false when the interface let an exception out or a
// dictionary changed.
inline bool Apply(World& world, Reader& in) {
  if (world.rows.empty() || !world.fields) return true;
  static const std::vector<int> sizes = DictionarySizes();
  ZRModelObject* object = world.rows[in.Byte() % world.rows.size()];
  const ZRRowId row(object, Key(in));
  const std::uint8_t idPick = in.Byte();
  unsigned id = idPick < 230 ? KnownIds()[idPick % KnownIds().size()] : in.Word();
  if (!world.ranges.empty() && idPick >= 160 && idPick < 230) {
    const auto& [first, last] = world.ranges[idPick % world.ranges.size()];
    id = first + in.Word() % (last - first + 1);
  }
  ZRLVInterface& f = *world.fields;
  try {
    switch (in.Byte() % 14) {
      case 0: {
        ZRNumber out;
        f.GetFieldValue(row, id, out);
        break;
      }
      case 1: {
        ZRFormulaNumber out;
        f.GetFieldValue(row, id, out);
        break;
      }
      case 2: {
        ZRString out;
        f.GetFieldValue(row, id, out);
        break;
      }
      case 3: {
        ZRFormulaCurrencyNumber out;
        f.GetFieldValue(row, id, out);
        break;
      }
      case 4: {
        ZRModelObject* out = nullptr;
        f.GetFieldValue(row, id, out);
        break;
      }
      case 5: {
        ZRDate out;
        f.GetFieldValue(row, id, out);
        break;
      }
      case 6:
        f.SetFieldValue(row, id, Number(in));
        break;
      case 7:
        f.SetFieldValue(row, id, FormulaNumber(in));
        break;
      case 8:
        f.SetFieldValue(row, id, Text(in));
        break;
      case 9: {
        const ZRNumber value = Number(in);
        f.SetFieldValue(row, id, ZRCurrencyNumber(value, Currency(in)));
        break;
      }
      case 10: {
        ZRFormulaCurrencyNumber value(Number(in), Currency(in));
        if (in.Byte() % 4 == 0) value.SetFormulaText(Text(in));
        f.SetFieldValue(row, id, value);
        break;
      }
      case 11:
        if (!world.objects.empty()) f.SetFieldValue(row, id, world.objects[in.Byte() % world.objects.size()]);
        break;
      case 12:
        f.SetFieldValue(row, id, ZRDate());
        break;
      default: {
        ZRCurrencyNumber out;
        f.GetFieldValue(row, id, out);
        break;
      }
    }
  } catch (...) {
    return false;
  }
  return DictionarySizes() == sizes;
}

}  // namespace korvel::fuzzgen
