// The BDE text file of an order LV: the export hands an outside data-capture
// system the positions with their cost-estimate lines and hour types, the
// import reads positions with quantities and actual hours back as detached
// positions, split by whether the LV knows their OZ.
//
// Numbers go both ways in one form that no locale changes: a point as the
// decimal character and no grouping ("1234.50"). The export writes a
// temporary file beside the target and renames it over the target only when
// everything is written, so a failed export leaves the target as it was. The
// import is all or nothing: a malformed file answers 0 with both result lists
// empty and every position it made released; what went wrong is named, with
// its line, in GetBDEMeldungen.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRTreeIterator.h"

namespace {

constexpr std::string_view kBdeSeparator = "###";
constexpr std::string_view kBdeNewPosition = "NEWPOSITION";
// The export's mark of a quantity that has a formula but no value.
constexpr std::string_view kBdeFormulaMark = "&&&";
// Longer lines are not a BDE file.
constexpr std::size_t kBdeMaxLine = 64 * 1024;

std::vector<std::string_view> BdeSplit(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t at = line.find(kBdeSeparator);
    if (at == std::string_view::npos) {
      fields.push_back(line);
      return fields;
    }
    fields.push_back(line.substr(0, at));
    line.remove_prefix(at + kBdeSeparator.size());
  }
}

std::string_view BdeTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A number field: empty (or the formula mark) gives the empty number; else
// the whole trimmed text must be one finite number with a point as decimal
// character. False for anything else.
bool BdeParseNumber(std::string_view field, ZRNumber& out) {
  std::string_view s = BdeTrim(field);
  if (s.empty() || s == kBdeFormulaMark) {
    out = ZRNumber();
    return true;
  }
  if (s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
  out = ZRNumber(value);
  return true;
}

// Two decimals, point, no grouping; empty for the empty number.
std::string BdeFormatNumber(const ZRNumber& n) {
  if (n.IsEmpty() || !std::isfinite(n.GetRawValue())) return {};
  ZRNumber rounded = n;
  rounded.Round(2);
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rounded.GetRawValue(), std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

bool BdeFieldIsSafe(const ZRString& text) {
  const std::string_view s(text.c_str(), static_cast<std::size_t>(text.GetLength()));
  return s.find(kBdeSeparator) == std::string_view::npos && s.find('\n') == std::string_view::npos &&
         s.find('\r') == std::string_view::npos;
}

ZRString BdeLineText(std::size_t number, const char* what) {
  return ZRString("line " + std::to_string(number) + ": " + what);
}

ZRKostenstruktur* BdeCostStructure(ZRLV& lv) {
  ZRLVGrunddaten* data = lv.GetLVGrunddaten();
  return data ? dynamic_cast<ZRKostenstruktur*>(data->GetKostenstrukturPtr()) : nullptr;
}

ZRStundenstruktur* BdeHourStructure(ZRLV& lv) {
  ZRLVGrunddaten* data = lv.GetLVGrunddaten();
  return data ? dynamic_cast<ZRStundenstruktur*>(data->GetStundenstrukturPtr()) : nullptr;
}

// The file's lines without their line ends (LF or CR LF).
class BdeLineReader {
 public:
  explicit BdeLineReader(const std::string& path) : m_in(path, std::ios::binary) {}
  bool IsOpen() const { return m_in.is_open(); }
  // False at the end of the file; `tooLong` when a line exceeds the bound.
  bool Next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    if (!m_in || m_in.peek() == std::char_traits<char>::eof()) return false;
    char c;
    while (m_in.get(c)) {
      if (c == '\n') break;
      if (line.size() >= kBdeMaxLine) {
        tooLong = true;
        return true;
      }
      line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++m_number;
    return true;
  }
  std::size_t Number() const { return m_number; }
  bool AtEnd() { return !m_in || m_in.peek() == std::char_traits<char>::eof(); }

 private:
  std::ifstream m_in;
  std::size_t m_number = 0;
};

}  // namespace

// ---- export ------------------------------------------------------------------------------------

int ZRLVAuftrag::BDEExport(const ZRString& path, ZRSmallHash<ZRKostenart*, ZRStundenart*>* hourTypes) {
  m_bdeMeldungen.clear();
  std::string text;
  auto field = [&](const ZRString& value, const ZRString& item) {
    if (!BdeFieldIsSafe(value)) {
      m_bdeMeldungen.push_back(ZRString("item " + std::string(item.c_str()) +
                                        ": a text holds \"###\" or a line end and cannot be written"));
      return false;
    }
    text.append(value.c_str(), static_cast<std::size_t>(value.GetLength()));
    return true;
  };
  auto endLine = [&] { text += "\r\n"; };

  const ZRString header[5] = {GetAngebotNr(), GetAuftragNr(), GetProjektName(), GetName(),
                              theConfiguration.GetORVEXVersion()};
  for (const ZRString& h : header) {
    if (!field(h, ZRString("header"))) return 0;
    endLine();
  }

  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  for (ZRTreePreOrderIterator it(root); root && !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item || !item->IsLVItemPosition()) continue;
    auto* pos = static_cast<ZRLVPosition*>(item);
    ZRLVKostenAnsatzItem* kas = pos->GetKostenAnsatzTree(1, 0, true);
    if (!kas) continue;
    const ZRString oz = pos->GetOrdnungsZahl();
    text += kBdeNewPosition;
    endLine();

    const ZRFormulaNumber va = pos->GetVAMenge();
    const ZRNumber vaValue(va);
    const ZRString vaText((vaValue.IsEmpty() && va.HasFormula()) ? std::string(kBdeFormulaMark) : BdeFormatNumber(vaValue));
    ZRUnit* unit = pos->GetEinheit();
    if (!field(oz, oz)) return 0;
    text += kBdeSeparator;
    if (!field(pos->GetKurzTextANSI(), oz)) return 0;
    text += kBdeSeparator;
    field(vaText, oz);
    text += kBdeSeparator;
    if (!field(unit ? unit->GetUnit() : ZRString(), oz)) return 0;
    endLine();

    ZRNode* kasRoot = kas->GetRoot();
    for (ZRTreePreOrderIterator lines(kasRoot); !lines.IsDone(); lines.Next()) {
      if (lines.Current() == kasRoot) continue;
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(lines.Current()));
      if (!line) continue;
      ZRKostenart* type = line->GetKostenArt();
      ZRStundenart* hour = nullptr;
      if (hourTypes && type) {
        if (ZRStundenart** found = hourTypes->FindValue(type)) hour = *found;
      }
      const ZRString q(BdeFormatNumber(type ? pos->GetKASMenge(type, 1, 1) : ZRNumber()));
      ZRUnit* lineUnit = line->GetEinheit();
      ZRUnit* hourUnit = hour ? hour->GetEinh() : nullptr;
      const ZRString blank(" ");
      const ZRString fields[8] = {line->GetKAS(),
                                  line->GetBezeichnung(),
                                  q,
                                  lineUnit ? lineUnit->GetUnit() : blank,
                                  hour ? hour->GetBas() : blank,
                                  hour ? hour->GetKurzBez() : blank,
                                  hourUnit ? hourUnit->GetUnit() : blank,
                                  q};
      for (int f = 0; f < 8; ++f) {
        if (f) text += kBdeSeparator;
        if (!field(fields[f], oz)) return 0;
      }
      endLine();
    }
  }

  // Written beside the target and renamed over it when complete.
  const std::string target(path.c_str(), static_cast<std::size_t>(path.GetLength()));
  if (target.empty()) {
    m_bdeMeldungen.push_back(ZRString("no file name"));
    return 0;
  }
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    m_bdeMeldungen.push_back(ZRString("cannot write beside " + target));
    return 0;
  }
  // Permissions as a plainly created file gets them.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    std::remove(temp.c_str());
    m_bdeMeldungen.push_back(ZRString("cannot write " + target));
    return 0;
  }
  return 1;
}

// ---- import ------------------------------------------------------------------------------------

int ZRLVAuftrag::InterpretePos(const ZRString& line, ZRLVPosition*& position, bool cutOzAtSlash) {
  if (!position) return 0;
  const std::string_view text(line.c_str(), static_cast<std::size_t>(line.GetLength()));
  const std::vector<std::string_view> fields = BdeSplit(text);
  std::string_view oz = fields[0];
  if (cutOzAtSlash) {
    const std::size_t slash = oz.find('/');
    if (slash != std::string_view::npos) oz = oz.substr(0, slash);
  }
  position->SetOrdnungsZahl(ZRString(std::string(oz)));
  if (fields.size() >= 2) position->SetKurzText(ZRString(std::string(fields[1])));
  if (fields.size() < 3) return 0;
  ZRNumber quantity, le;
  if (!BdeParseNumber(fields[2], quantity)) return 0;
  if (fields.size() >= 5 && !BdeParseNumber(fields[4], le)) return 0;
  position->SetLVMenge(ZRFormulaNumber(quantity), 1);
  if (fields.size() >= 4) {
    auto* unit = new ZRUnit;
    unit->SetUnit(ZRString(std::string(fields[3])));
    position->SetEinheit(unit);
    // The position holds the only reference.
    if (position->GetEinheit() != unit) unit->Delete();
  }
  if (fields.size() >= 5) position->SetLeMengeNeu(ZRFormulaNumber(le), 0, 0);
  return 1;
}

int ZRLVAuftrag::InterpreteKAS(const ZRString& line, ZRLVKostenAnsatzItem*& tmpl, ZRLVPosition* position) {
  if (!tmpl) return 0;
  const std::string_view text(line.c_str(), static_cast<std::size_t>(line.GetLength()));
  const std::vector<std::string_view> fields = BdeSplit(text);
  ZRKostenstruktur* costs = BdeCostStructure(*this);
  if (!costs) return 0;
  const std::vector<ZRKostenart*>& types = costs->GetKostenarten();
  for (auto it = types.rbegin(); it != types.rend(); ++it) {
    if (*it && std::string_view((*it)->GetKas().c_str(), static_cast<std::size_t>((*it)->GetKas().GetLength())) ==
                   fields[0]) {
      tmpl->SetKostenArt(*it, 1);
      break;
    }
  }
  if (fields.size() < 3) return 0;
  ZRNumber quantity;
  if (!BdeParseNumber(fields[2], quantity)) return -1;
  ZRNumber hours;
  if (fields.size() >= 8 && !BdeParseNumber(fields[7], hours)) return -1;
  tmpl->SetMenge(quantity, 1);
  if (fields.size() < 5) return 0;
  const std::string_view bas = BdeTrim(fields[4]);
  ZRStundenstruktur* hourStructure = BdeHourStructure(*this);
  if (bas.empty() || !hourStructure) return 0;
  const std::vector<ZRStundenart*> hourTypes = hourStructure->GetStundenarten();
  for (auto it = hourTypes.rbegin(); it != hourTypes.rend(); ++it) {
    if (*it && std::string_view((*it)->GetBas().c_str(), static_cast<std::size_t>((*it)->GetBas().GetLength())) == bas) {
      tmpl->SetBAS(*it);
      break;
    }
  }
  // Actual hours are booked only on a line whose cost and hour type are known.
  if (fields.size() >= 8 && position && tmpl->GetKostenArt() && tmpl->GetBAS())
    position->SetIstStunden(tmpl->GetKostenArt(), hours);
  return 1;
}

int ZRLVAuftrag::BDEImport(const ZRString& path, ZRPtrArray<ZRLVLeistungsItem*>* newPositions,
                           ZRPtrArray<ZRLVLeistungsItem*>* knownPositions, bool cutOzAtSlash) {
  m_bdeMeldungen.clear();
  if (newPositions) newPositions->RemoveAll();
  if (knownPositions) knownPositions->RemoveAll();

  struct Made {
    ZRLVPosition* position;
    bool known;
  };
  std::vector<Made> made;
  auto fail = [&](const ZRString& why) {
    for (Made& m : made) m.position->Delete();
    m_bdeMeldungen.push_back(why);
    return 0;
  };

  BdeLineReader reader(std::string(path.c_str(), static_cast<std::size_t>(path.GetLength())));
  if (!reader.IsOpen()) return fail(ZRString("cannot open " + std::string(path.c_str())));
  std::string line;
  bool tooLong = false;
  for (int h = 0; h < 5; ++h) {
    if (!reader.Next(line, tooLong)) return fail(BdeLineText(reader.Number() + 1, "header line missing"));
    if (tooLong) return fail(BdeLineText(reader.Number() + 1, "line too long"));
  }
  CreateOzHash();
  if (!reader.Next(line, tooLong) || tooLong || line != kBdeNewPosition)
    return fail(BdeLineText(6, "\"NEWPOSITION\" expected"));

  // A file that ends here holds no positions.
  bool atEnd = reader.AtEnd();
  while (!atEnd) {
    if (!reader.Next(line, tooLong)) return fail(BdeLineText(reader.Number() + 1, "position line missing"));
    if (tooLong) return fail(BdeLineText(reader.Number() + 1, "line too long"));
    ZRLVPosition* position = CreatePosition(nullptr);
    if (!position) return fail(BdeLineText(reader.Number(), "no position could be made"));
    made.push_back({position, false});
    if (InterpretePos(ZRString(line), position, cutOzAtSlash) != 1)
      return fail(BdeLineText(reader.Number(), "malformed position line"));
    made.back().known = IsValidOz(position->GetOrdnungsZahl());
    auto* kasRoot = new ZRLVKostenAnsatzRoot;
    position->SetKostenAnsatzTree(kasRoot);
    kasRoot->SetPosition(position);

    for (;;) {
      if (!reader.Next(line, tooLong)) {
        atEnd = true;
        break;
      }
      if (tooLong) return fail(BdeLineText(reader.Number() + 1, "line too long"));
      if (line == kBdeNewPosition) break;
      if (BdeTrim(line).empty()) continue;
      // Each line starts from a fresh template: nothing of the line before
      // carries over into it.
      auto* tmpl = new ZRLVKostenAnsatzItem;
      const int answer = InterpreteKAS(ZRString(line), tmpl, position);
      if (answer < 0) {
        delete tmpl;
        return fail(BdeLineText(reader.Number(), "malformed number"));
      }
      if (answer == 1 && !tmpl->GetKostenArt()) {
        m_bdeMeldungen.push_back(BdeLineText(reader.Number(), "unknown KAS, line skipped"));
      } else if (answer == 1 && !tmpl->GetBAS()) {
        m_bdeMeldungen.push_back(BdeLineText(reader.Number(), "unknown BAS, line skipped"));
      } else if (answer == 1) {
        kasRoot->AddChild(tmpl);
        continue;
      }
      delete tmpl;
    }
  }

  for (const Made& m : made) {
    ZRPtrArray<ZRLVLeistungsItem*>* list = m.known ? knownPositions : newPositions;
    if (list)
      list->Add(m.position);
    else
      m.position->Delete();
  }
  return 1;
}
