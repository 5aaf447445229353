#include "costestimate/ZRLVKostenartKey.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "costestimate/ZRLVItemParent.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRMasterData.h"
#include "support/ZRSameText.h"

namespace {

// The interned currency texts: text -> index, index -> text, index -> order.
struct CurrencyTables {
  std::map<std::string, int> byText;  // sorted by text (plain byte comparison)
  std::vector<ZRString> texts;
  std::vector<int> order;
  // The last answers (index, text), tried before the map; index -1 is unused.
  std::array<std::pair<int, std::string>, 4> recent{{{-1, {}}, {-1, {}}, {-1, {}}, {-1, {}}}};
  size_t nextRecent = 0;
  // The answer given last (-1 before the first): the lines of a position
  // mostly ask one currency several times in a row. The different answer
  // before it (-1 before the second) is tried next: a position's lines
  // mostly switch between two currencies.
  int lastIndex = -1;
  std::string lastText;
  int previousIndex = -1;
  std::string previousText;
};

CurrencyTables& Tables() {
  static CurrencyTables tables;
  return tables;
}

void Remember(CurrencyTables& t, const std::string& text, int index) {
  t.recent[t.nextRecent] = {index, text};
  t.nextRecent = (t.nextRecent + 1) % t.recent.size();
}

int Answer(CurrencyTables& t, const std::string& text, int index) {
  if (t.lastIndex != index) {
    t.previousIndex = t.lastIndex;
    t.previousText.swap(t.lastText);
    t.lastIndex = index;
    t.lastText = text;
  }
  return index;
}

}  // namespace

const int* ZRLVKostenartKey::s_orderData = nullptr;
int ZRLVKostenartKey::s_emptyIndex = -1;

int ZRLVKostenartKey::InternEmpty() {
  s_emptyIndex = InternCurrency(ZRString());
  return s_emptyIndex;
}

int ZRLVKostenartKey::InternCurrency(const ZRString& currency) {
  // Most keys carry no currency: its index is kept once it was handed out.
  if (currency.empty() && s_emptyIndex >= 0) return s_emptyIndex;
  CurrencyTables& t = Tables();
  // Every key of a calculation step interns its currency; a run uses a few
  // currencies over and over, so the recent answers are tried before the map.
  // The codes mostly differ in their first character: it is compared before the rest.
  const std::string& wanted = currency;
  if (t.lastIndex >= 0 && korvel::SameText(t.lastText, wanted)) return t.lastIndex;
  if (t.previousIndex >= 0 && korvel::SameText(t.previousText, wanted)) return t.previousIndex;
  const std::size_t length = wanted.size();
  for (const auto& [index, text] : t.recent)
    if (index >= 0 && text.size() == length && (length == 0 || text[0] == wanted[0]) && text == wanted)
      return Answer(t, wanted, index);
  auto it = t.byText.find(currency);
  if (it != t.byText.end()) {
    Remember(t, currency, it->second);
    if (currency.empty()) s_emptyIndex = it->second;
    return Answer(t, wanted, it->second);
  }
  const int index = static_cast<int>(t.texts.size());
  // A key holds the index in 16 bits: a text past that could not be told apart.
  if (index >= kMaxCurrencies) throw std::length_error("ZRLVKostenartKey: too many distinct currency texts");
  t.byText.emplace(currency, index);
  t.texts.push_back(currency);
  Remember(t, currency, index);
  t.order.push_back(0);
  if (currency.empty()) s_emptyIndex = index;
  int pos = 0;
  for (const auto& [text, idx] : t.byText) t.order[static_cast<size_t>(idx)] = pos++;
  s_orderData = t.order.data();
  return Answer(t, wanted, index);
}

int ZRLVKostenartKey::OrderOfIndex(int index) {
  const CurrencyTables& t = Tables();
  if (index < 0 || static_cast<size_t>(index) >= t.order.size()) return -1;
  return t.order[static_cast<size_t>(index)];
}

int ZRLVKostenartKey::GetNumCurrencies() { return static_cast<int>(Tables().texts.size()); }

ZRLVKostenartKey::ZRLVKostenartKey() : m_order(Pack(nullptr, nullptr, EmptyCurrencyIndex())) {}

ZRLVKostenartKey::ZRLVKostenartKey(ZRKostenart* parent, ZRKostenart* kostenart, const ZRString& currency)
    : m_kostenart(kostenart), m_parent(parent), m_order(Pack(parent, kostenart, InternCurrency(currency))) {}

// The key of a line's values mostly comes without currency: its index is
// taken without the call into the interning.
ZRLVKostenartKey::ZRLVKostenartKey(ZRLVKostenAnsatzItem* line, const ZRString& currency) {
  const int currencyIndex = currency.empty() ? EmptyCurrencyIndex() : InternCurrency(currency);
  if (line) {
    ZRLVItem* parentLine = nullptr;
    korvel::ParentItemOf(line, parentLine);
    if (parentLine && !parentLine->IsLVItemKostenAnsatzRoot() && parentLine->IsLVItemKostenAnsatz()) {
      m_parent = static_cast<ZRLVKostenAnsatzItem*>(parentLine)->GetKostenArt();
      m_kostenart = line->GetKostenArt();
    } else {
      m_parent = line->GetKostenArt();
      m_kostenart = nullptr;
    }
  }
  m_order = Pack(m_parent, m_kostenart, currencyIndex);
}

void ZRLVKostenartKey::SetCurrencyStr(const ZRString& currency) {
  m_order = (m_order & ~kCurrencyMask) | static_cast<std::uint64_t>(InternCurrency(currency));
}

ZRString ZRLVKostenartKey::GetCurrencyStr() const {
  const CurrencyTables& t = Tables();
  const auto index = static_cast<size_t>(GetCurrencyIndex());
  if (index >= t.texts.size()) return "???";
  return t.texts[index];
}

bool operator==(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b) {
  return a.GetKostenartKey() == b.GetKostenartKey() && a.GetLeistungsItem() == b.GetLeistungsItem();
}

bool operator<(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b) {
  const ZRLVKostenartKey ka = a.GetKostenartKey(), kb = b.GetKostenartKey();
  if (!(ka == kb)) return ka < kb;
  return reinterpret_cast<std::uintptr_t>(a.GetLeistungsItem()) < reinterpret_cast<std::uintptr_t>(b.GetLeistungsItem());
}

ZRString ZRLVKostenartKey::GetStringToHashTraceInfo() {
  const CurrencyTables& t = Tables();
  const int nHash = static_cast<int>(t.byText.size());
  const int nText = static_cast<int>(t.texts.size());
  const int nOrder = static_cast<int>(t.order.size());
  ZRString out, line;
  line.Format("\r\nTRW->Index: (%d), Index->TRW-Elemente: (%d), Index->TRW-Sort-Index-Elemente: (%d)", nHash, nText,
              nOrder);
  out += line;
  bool ok = true;
  if (!(nHash == nText && nText == nOrder && nHash > 0)) {
    ok = false;
    out += "\r\n die Anzahl der Elemente ist entweder 0 oder unterschiedlich und damit NICHT ok.";
  }
  std::set<int> indexes;
  for (const auto& [text, idx] : t.byText) indexes.insert(idx);
  if (static_cast<int>(indexes.size()) != nHash) {
    ok = false;
    out += "\r\n Die Laufzeitindices je TRW sind NICHT ok.";
  }
  std::set<std::string> texts(t.texts.begin(), t.texts.end());
  if (static_cast<int>(texts.size()) != nText) {
    ok = false;
    out += "\r\n Die TRWs je Laufzeitindex sind nicht eindeutig und damit NICHT ok.";
  }
  std::set<int> orders(t.order.begin(), t.order.end());
  if (static_cast<int>(orders.size()) != nOrder) {
    ok = false;
    out += "\r\n Die Sortierindices je Laufzeitindex sind nicht eindeutig und damit NICHT ok.";
  }
  if (ok) {
    out += "\r\n Die interne Datenstruktur bez\xFCglich der TRWs innerhalb aller ZRLVKostenartKeys ist ok.";
  } else {
    out += "\r\n Die interne Datenstruktur bez\xFCglich der TRWs innerhalb aller ZRLVKostenartKey ist nicht ok.";
    out += "\r\n Dadurch ist eine korrekte EP-Ermittlung nicht mehr m\xF6glich.";
    out += "\r\n Es wird empfohlen, ORVEX nach Speichern aller \xC4nderungen zu verlassen und";
    out += "\r\n das Leistungsverzeichnis neu zu laden!";
  }
  out += "\r\n-----------------------------------------------------------";
  out += "\r\n Die interne Datenstruktur bez\xFCglich der TRWs aller ZRLVKostenartKey sieht wie folgt aus:\r\n";
  int i = 0;
  for (const auto& [text, idx] : t.byText) {
    const ZRString atI = i < nText ? t.texts[static_cast<size_t>(i)] : ZRString("???");
    const int orderAtI = i < nOrder ? t.order[static_cast<size_t>(i)] : -1;
    line.Format("\r\n{[TRW],(Index)}->(Index): {[%s],(%d)}->(%d) ; (Index)->{[TRW],SortIndex} (%d)->{[%s],(%d)}",
                text.c_str(), i, idx, i, atI.c_str(), orderAtI);
    out += line;
    ++i;
  }
  out += "\r\n";
  return out;
}

ZRString ZRLVKostenartLeistungsItemKey::GetString() const {
  auto kas = [](ZRKostenart* k) { return k ? ZRString(k->GetKas()) : ZRString("<NULL>"); };
  ZRString oz = m_item ? m_item->GetOrdnungsZahl() : ZRString();
  return "\r\nPAR-KAS: " + kas(m_key.GetParent()) + " KAS: " + kas(m_key.GetKostenart()) + " Item-OZ: " + oz + " ";
}
