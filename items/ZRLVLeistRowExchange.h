#pragma once
// The exchange of LVLEIST columns shared by the service item and the kinds
// that add columns to its row: the four commands per column, the text forms
// of the numbers that carry a formula or a currency, and the ids of
// referenced objects.

#include <cstdio>
#include <type_traits>

#include "platform/ZRDataExchange.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRPersistent.h"
#include "platform/ZRSchema.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRDate.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSparseString.h"
#include "support/ZRString.h"
#include "support/ZRStringUtil.h"

namespace korvel::lvleist {

constexpr const char* kTable = "LVLEIST";
// Every column is declared, and every registered id looked up, under the
// service item's class, whatever the kind of the row.
constexpr const char* kClassName = "ZRLVLeistungsItem";

// The id registered for the member: under the service item's class first,
// then under the concrete class (the saver of a keyed set registers the
// foreign key per concrete class of the children).
inline bool RegisteredId(ZRDataExchange& dx, const char* member, ZRPObjId& id) {
  // Most members are named by no registered id: one question tells.
  if (!korvel::platform::IsRegisteredMember(member)) return false;
  if (ZRPersistent::FindForeignKeyValue(member, kClassName, id) && korvel::pid::IsValid(id)) return true;
  return dx.GetRegisteredId(member, id) && korvel::pid::IsValid(id);
}

// The value layouts of the types without an exchange of their own
// (numbers with a formula or a currency) are those of the number codec.
using korvel::codec::Decode;
using korvel::codec::Encode;
using korvel::codec::Head;
using korvel::codec::NumberOfText;
using korvel::codec::NumberText;

template <class T>
constexpr ZRColType ColTypeOf() {
  if constexpr (std::is_same_v<T, ZRNumber>) return ZRColType::Number;
  else if constexpr (std::is_same_v<T, ZRDate>) return ZRColType::Date;
  else if constexpr (std::is_integral_v<T>) return ZRColType::Integer;
  else if constexpr (std::is_same_v<T, ZRPObjId>) return ZRColType::ObjId;
  else return ZRColType::Text;
}

// The four commands for one column of the row.
class RowExchange {
 public:
  RowExchange(ZRDataExchange& dx, unsigned short classId) : m_dx(dx), m_classId(classId) {}
  int Command() const { return m_dx.GetCommand(); }

  template <class T>
  void Plain(const char* column, const char* member, T& v) {
    constexpr ZRColType type = ColTypeOf<T>();
    switch (m_dx.GetCommand()) {
      case ZRDataExchange::DX_DECLARE:
        m_dx.AddTabCol(kTable, column, member, type, m_classId);
        break;
      case ZRDataExchange::DX_LOAD:
        // The read finds its column itself: no mapping first.
        m_dx.GetData(kTable, column, member, v);
        break;
      case ZRDataExchange::DX_STORE: {
        ZRPObjId id;
        if constexpr (std::is_same_v<T, ZRString> || std::is_same_v<T, ZRPObjId>) {
          if (RegisteredId(m_dx, member, id)) {
            if constexpr (std::is_same_v<T, ZRPObjId>) v = id;
            else v = ZRString(korvel::pid::Hex(id));
            m_dx.SetData(kTable, column, member, v);
            break;
          }
        }
        m_dx.SetData(kTable, column, member, v);
        break;
      }
      case ZRDataExchange::DX_REDECLARE:
        if (m_dx.GetMemberName() == member) m_dx.SetTabCol(kTable, column, member, type, m_classId);
        break;
      default:
        break;
    }
  }

  // A text that most rows leave empty: exchanged as a plain text. A store
  // that puts no registered id in its place writes the member's own text:
  // no copy, and the member is left as it is.
  void Plain(const char* column, const char* member, ZRSparseString& v) {
    if (Command() == ZRDataExchange::DX_STORE) {
      ZRPObjId id;
      if (!RegisteredId(m_dx, member, id)) {
        m_dx.SetData(kTable, column, member, v.Get());
        return;
      }
    }
    ZRString text;
    if (Command() == ZRDataExchange::DX_STORE) text = v.Get();
    Plain<ZRString>(column, member, text);
    if (Command() == ZRDataExchange::DX_LOAD || Command() == ZRDataExchange::DX_STORE) v = std::move(text);
  }

  // Numbers with a formula or a currency travel as text.
  template <class T>
  void Encoded(const char* column, const char* member, T& v) {
    // A store of a member that no registered id names writes the text as
    // it is encoded, without a text object (what Plain would store).
    if (Command() == ZRDataExchange::DX_STORE && !korvel::platform::IsRegisteredMember(member)) {
      korvel::codec::EncodedText encoded;
      const std::size_t n = encoded.Write(v);
      if (n != korvel::codec::EncodedText::npos) {
        m_dx.SetText(kTable, column, encoded.Data(), n);
        return;
      }
    }
    ZRString text;
    if (Command() == ZRDataExchange::DX_STORE) text = Encode(v);
    Plain(column, member, text);
    if (Command() == ZRDataExchange::DX_LOAD && !Decode(text, v))
      korvel::codec::ReportDamagedEncoded(m_dx, kTable, column, text, v);
  }

  // A reference kept as the referenced object's id; `current` is the id of
  // what the item refers to now (written on store), `loaded` gets the id read.
  void Ref(const char* column, const char* member, const ZRPObjId& current, ZRPObjId& loaded) {
    if (Command() == ZRDataExchange::DX_LOAD) {
      // A damaged cell is no reference: told, and the row still loads.
      korvel::codec::ExchangeChecked(m_dx, kTable, column, member, loaded, m_classId);
      return;
    }
    ZRPObjId id = current;
    Plain(column, member, id);
    if (Command() == ZRDataExchange::DX_LOAD) loaded = id;
  }

 private:
  ZRDataExchange& m_dx;
  unsigned short m_classId;
};

// The id of a persistent object, made when it has none yet (a reference to a
// new object must survive its first save).
inline ZRPObjId IdOf(ZRPersistent* object, ZRDataExchange& dx) {
  if (!object) return korvel::pid::Null();
  if (korvel::pid::IsNull(object->GetObjId()) && dx.GetCommand() == ZRDataExchange::DX_STORE) {
    if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(object);
  }
  return object->GetObjId();
}

}  // namespace korvel::lvleist
