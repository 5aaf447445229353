// The operations the model carries on a schedule task's distribution: cuts to
// a day range, sums, and condensed copies per period.

#include <algorithm>
#include <memory>

#include "platform/ZRMasterDataBO.h"
#include "support/ZRDate.h"

namespace {

// The date of a day number (1 January 2010 is day 1).
ZRDate DistributionDateOf(long day) { return ZRDate(2010, 1, 1) + static_cast<int>(day - 1); }

// What keeps two days in one period of the kind.
long DistributionPeriodKey(long kind, long day) {
  const ZRDate d = DistributionDateOf(day);
  const long year = d.GetYear();
  // Months 1 to 3 give 1 and months 10 to 12 give 4; May gives (5 + 2) / 3 = 2.
  const long quarter = (d.GetMonth() + 2) / 3;
  switch (kind) {
    // The week's own year, not the calendar year, keeps a week that spans New Year under one key.
    case 1: return d.GetWeekYear() * 100L + d.GetWeek();
    case 2: return year * 100L + d.GetMonth();
    case 3: return year;
    case 4: return year * 10L + quarter;
    // Quarters 1 and 2 fall into half 1, quarters 3 and 4 into half 2.
    case 5: return year * 10L + (quarter + 1) / 2;
    default: return day;
  }
}

long DistributionSpecialDay(int code) { return ZRDate(code).GetDayNumber(); }

}  // namespace

long ZRDistribution::GetFirstDay() const { return m_weights.IsEmpty() ? kNoDay : m_weights.GetKeyAt(0); }

long ZRDistribution::GetLastDay() const {
  return m_weights.IsEmpty() ? kNoDay : m_weights.GetKeyAt(m_weights.GetSize() - 1);
}

void ZRDistribution::CopyDayRange(const long& from, const long& to, Pairs& out) const {
  out.RemoveAll();
  if (m_weights.IsEmpty() || to < from) return;
  // The days are in ascending order, so the copy can stop at the first one past to.
  for (int i = m_weights.FindInsertPos(from); i < m_weights.GetSize(); ++i) {
    const long day = m_weights.GetKeyAt(i);
    if (day > to) break;
    out.AppendPair(Pair(day, m_weights.GetValueAt(i)));
  }
}

ZRDistribution* ZRDistribution::CreatePartialDistribution(long from, long to, bool totalOfWhole) const {
  auto* part = new ZRDistribution(m_kind);
  CopyDayRange(from, to, part->m_weights);
  part->m_total = totalOfWhole ? m_weights.SumValues() : part->m_weights.SumValues();
  return part;
}

void ZRDistribution::Add(const ZRDistribution& other) {
  // Adding an object to itself must not walk the pairs it is changing; the copy of the total keeps
  // the operand fixed while += writes.
  if (&other == this) {
    m_weights.AddAll(other.m_weights);
    m_total += ZRNumber(m_total);
    return;
  }
  if (m_weights.IsEmpty()) {
    m_weights = other.m_weights;
  } else {
    for (const Pair& p : other.m_weights.GetPairs()) {
      if (ZRNumber* mine = m_weights.FindValue(p.key)) {
        *mine += p.value;
      } else {
        m_weights.SetAt(p);
      }
    }
  }
  m_total += other.m_total;
}

void ZRDistribution::PutPair(const Pair& pair) { m_weights.SetAt(pair); }

void ZRDistribution::Assign(const ZRDistribution& other) {
  if (&other == this) return;
  // Own days that other lacks stay emptied and are removed below: with days 3 and 5 here and 5 and
  // 8 in other, 3 goes, 5 and 8 remain.
  m_weights.SetAllValues(ZRNumber());
  for (const Pair& p : other.m_weights.GetPairs()) PutPair(p);
  m_weights.RemoveIf([](const ZRNumber& v) { return v.IsEmpty(); });
  m_total = other.m_total;
}

// The caller owns the result. It is null for a kind outside 0 to 6, and for kind 6 when no part
// applies, which takes a to before from.
ZRDistribution* ZRDistribution::CreatePeriodDistribution(long from, long to, long kind, bool totalOfWhole) const {
  if (kind < 0 || kind > 6) return nullptr;
  if (kind == 6) {
    const long g = DistributionSpecialDay(ZRDate::SPECIAL_MONTH_FIRST);
    const long u = DistributionSpecialDay(ZRDate::SPECIAL_MONTH_LAST);
    const long y = DistributionSpecialDay(ZRDate::SPECIAL_YEAR_FIRST);
    const long z = DistributionSpecialDay(ZRDate::SPECIAL_YEAR_LAST);
    // Every part is clipped to from..to: a value outside the asked range
    // belongs to no part of the view.
    struct Part {
      bool made;
      long kind, first, last;
    };
    // Detail falls off away from the month: days within g..u, weeks in the rest of y..z, months
    // outside. With y = 1, g = 100, u = 130, z = 365, the range 50..200 gives weeks for 50..99,
    // days for 100..130 and weeks for 131..200. The parts never overlap, so no day counts twice.
    const Part parts[] = {
        {from < y, 2, from, std::min(to, y - 1)},
        {from < g, 1, std::max(from, y), std::min(to, g - 1)},
        {from <= u, 0, std::max(from, g), std::min(to, u)},
        {to > u, 1, std::max(from, u + 1), std::min(to, z)},
        {to > z, 2, std::max(from, z + 1), to},
    };
    ZRDistribution* result = nullptr;
    for (const Part& part : parts) {
      if (!part.made) continue;
      std::unique_ptr<ZRDistribution> piece(CreatePeriodDistribution(part.first, part.last, part.kind, true));
      if (!result) {
        result = new ZRDistribution(*piece);
      } else {
        result->Add(*piece);
      }
    }
    // Each piece carries the sum of the whole as its total, and Add has summed these once per
    // piece, so the total is set anew.
    if (result) result->m_total = m_total;
    return result;
  }
  ZRDistribution* part = CreatePartialDistribution(from, to, totalOfWhole);
  if (kind == 0 || part->m_weights.GetSize() <= 1) return part;
  // Condense: every period's sum goes to its first day present.
  Pairs condensed(8);
  long periodDay = 0;
  long periodKey = 0;
  ZRNumber sum;
  bool open = false;
  bool absorbed = false;
  // By month (kind 2), days 30, 31 and 32 with 2, 3 and 4 become day 30 with 5 and day 32 with 4,
  // since day 32 is 1 February 2010.
  for (const Pair& p : part->m_weights.GetPairs()) {
    const long key = DistributionPeriodKey(kind, p.key);
    if (open && key == periodKey) {
      sum += p.value;
      absorbed = true;
      continue;
    }
    if (open) condensed.AppendPair(Pair(periodDay, sum));
    open = true;
    periodDay = p.key;
    periodKey = key;
    sum = p.value;
  }
  // The last period has no following day to close it.
  if (open) condensed.AppendPair(Pair(periodDay, sum));
  if (!absorbed) return part;
  condensed.RemoveIf([](const ZRNumber& v) { return v.IsEmpty(); });
  part->m_weights = condensed;
  return part;
}
