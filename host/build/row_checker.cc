/*
 * Turns mapped table rows into validated records. check gathers a row's faults into one text and
 * into the log; a row without any goes on to keep, which appends it or settles a clash between two
 * good rows. The ZIP number indexes the table of first rows, whose entries point into the records
 * or into the list of bad first rows. One test needs the whole input, so finish runs it after the
 * last row, and takeRecords then hands over what is left.
 */
#include "host/build/row_checker.h"

#include <algorithm>
#include <array>

#include "common/ascii.h"

namespace qvxhost {
namespace {

using qvx::internal::isControl;
using qvx::internal::isDigit;
using qvx::internal::isTwoLetters;
using qvxhost::Field;

constexpr std::size_t kZipNumbers = 100000;
// City text reserved per record: far above the usual city name, so that the
// block rarely grows; a longer text makes it grow as a string does.
constexpr std::size_t kCityBytesReserved = 24;

bool hasControl(std::string_view text) {
  for (const char c : text)
    if (isControl(c)) return true;
  return false;
}

// The number of a five-digit ZIP code, or -1.
int zipNumber(std::string_view text) {
  // With exactly five digits the value stays within 0 to 99999, so it can index the tables of
  // kZipNumbers entries; "00501" gives 501.
  if (text.size() != 5) return -1;
  int value = 0;
  for (const char c : text) {
    if (!isDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A two-letter code in capitals.
void copyCode(std::string_view code, char (&to)[3]) {
  to[0] = qvx::internal::upperAscii(code[0]);
  to[1] = qvx::internal::upperAscii(code[1]);
}

std::string_view codeText(const char (&code)[3]) { return {code, 2}; }

// The state codes, two capital letters each, as a bit per code.
class StateSet {
 public:
  void insert(std::string_view code) { bits_[slot(code)] = true; }
  bool contains(std::string_view code) const { return bits_[slot(code)]; }

 private:
  // Needs two capital letters, as copyCode leaves them: "CA" gives 2 * 26 + 0 = 52, and "ZZ" gives
  // 675, the last slot.
  static std::size_t slot(std::string_view code) {
    return static_cast<std::size_t>(code[0] - 'A') * 26 + static_cast<std::size_t>(code[1] - 'A');
  }
  std::array<bool, 26 * 26> bits_{};
};

}  // namespace

RowChecker::RowChecker(FaultLog& log, DuplicatePolicy policy)
    : log_(log), policy_(policy), seen_(kZipNumbers) {
  // The most records a build can hold, so that the rows never move as they
  // come in: reserved address space costs nothing until a row lands on it.
  records_.reserve(qvx::kMaxIndexRecords + 1, (qvx::kMaxIndexRecords + 1) * kCityBytesReserved);
}

bool RowChecker::check(const qvxhost::MappedRow& row, Location at,
                       std::span<const std::string> fields, char delimiter, std::string* faults) {
  ++rowsRead_;
  faults->clear();
  const auto fault = [&](FaultKind kind, std::string detail, std::string example) {
    *faults += (faults->empty() ? "" : "; ") + detail;
    log_.add(kind, at, std::move(detail), std::move(example));
  };

  if (row.missing != 0) {
    std::string missing;
    for (std::size_t f = 0; f < qvxhost::kFieldCount; ++f)
      if (row.missing & (1u << f))
        missing += (missing.empty() ? "'" : ", '") +
                   std::string(qvxhost::fieldName(static_cast<Field>(f))) + "'";
    fault(
        FaultKind::kMissingColumn,
        (missing.find(',') == std::string::npos ? "missing column " : "missing columns ") + missing,
        missing);
  }
  // A field's format is judged only when it is there and free of control bytes.
  unsigned unusable = row.missing;
  // A field with a control byte joins the missing ones in unusable, so the checks below pass over
  // it and it draws no second fault for its format.
  for (std::size_t f = 0; f < qvxhost::kFieldCount; ++f) {
    if ((unusable & (1u << f)) != 0 || !hasControl(row.field[f])) [[likely]]
      continue;
    unusable |= 1u << f;
    const std::string what =
        std::string(qvxhost::fieldName(static_cast<Field>(f))) + " " + shownText(row.field[f]);
    fault(FaultKind::kControlByte, "control byte in the " + what, what);
  }
  const auto present = [&](Field f) { return (unusable & (1u << f)) == 0; };

  const std::string_view zip = row.field[qvxhost::kZip];
  const std::string_view city = row.field[qvxhost::kCity];
  const std::string_view state = row.field[qvxhost::kState];
  const std::string_view zipState = row.field[qvxhost::kZipState];
  // Stays -1 unless the ZIP code is there and well formed; a row left at -1 already has a fault
  // and takes no part in the search for repeats.
  int number = -1;
  if (present(qvxhost::kZip)) {
    number = zipNumber(zip);
    if (number < 0)
      fault(FaultKind::kBadZip, "ZIP code " + shownText(zip) + " is not five digits",
            shownText(zip));
  }
  if (present(qvxhost::kCity) && city.empty()) fault(FaultKind::kEmptyCity, "empty city", "");
  if (present(qvxhost::kState) && !isTwoLetters(state))
    fault(FaultKind::kBadState, "state " + shownText(state) + " is not two letters",
          shownText(state));
  if (present(qvxhost::kZipState) && !zipState.empty() && !isTwoLetters(zipState))
    fault(FaultKind::kBadZipState, "ZIP state " + shownText(zipState) + " is not two letters",
          shownText(zipState));

  const std::uint32_t first = number >= 0 ? firstRowOf(static_cast<std::uint32_t>(number)) : 0;
  const bool repeated = first != 0;
  // Only kError makes a repeat a fault; under the other policies keep settles it. The earlier row
  // may itself have been bad, so its location comes from either list.
  if (repeated && policy_ == DuplicatePolicy::kError) {
    const Location earlier =
        (first & kBadRow) != 0 ? badFirst_[first & ~kBadRow].at : records_[first - 1].at();
    const std::string first =
        earlier.file == at.file ? "line " + std::to_string(earlier.line) : log_.where(earlier);
    fault(FaultKind::kDuplicate,
          "ZIP code " + std::string(zip) + " occurs again (first on " + first + ")",
          std::string(zip));
  }
  if (!faults->empty()) {
    ++badRows_;
    // A bad row claims its ZIP number only when no earlier row has, so under kError a later repeat
    // is still told of the earliest row.
    if (number >= 0 && !repeated) {
      noteFirstRow(static_cast<std::uint32_t>(number),
                   kBadRow | static_cast<std::uint32_t>(badFirst_.size()));
      badFirst_.push_back({at, static_cast<std::uint32_t>(number)});
    }
    return false;
  }
  keep(row, at, fields, delimiter, static_cast<std::uint32_t>(number), first);
  return true;
}

std::uint32_t RowChecker::firstRowOf(std::uint32_t number) {
  if (!seen_[number]) return 0;
  // Built at the first repeat. Good rows are written after bad ones, so they win; position 4 is
  // stored as 5, since 0 means none.
  if (firstRows_.empty()) {
    // A bad first row gives way to a later good one, as in keep().
    firstRows_.assign(kZipNumbers, 0);
    for (std::uint32_t i = 0; i < badFirst_.size(); ++i)
      firstRows_[badFirst_[i].number] = kBadRow | i;
    for (std::uint32_t p = 0; p < records_.size(); ++p) firstRows_[records_[p].zipNumber()] = p + 1;
  }
  return firstRows_[number];
}

void RowChecker::noteFirstRow(std::uint32_t number, std::uint32_t first) {
  seen_[number] = true;
  // While the table is unbuilt the bit is enough: firstRowOf later recovers the entry from
  // records_ or badFirst_, to which the callers add the row.
  if (!firstRows_.empty()) firstRows_[number] = first;
}

// Stores a good row, or under the first/last policy picks between it and an
// earlier good row of the same ZIP code.
void RowChecker::keep(const qvxhost::MappedRow& row, Location at,
                      std::span<const std::string> fields, char delimiter, std::uint32_t number,
                      std::uint32_t first) {
  std::uint32_t position = static_cast<std::uint32_t>(records_.size());
  if (first != 0 && (first & kBadRow) == 0) {  // two good rows: the policy picks one
    ++duplicatesDropped_;
    if (policy_ == DuplicatePolicy::kFirst) return;
    // Under kLast the new row overwrites the earlier record in place, so records_ may no longer be
    // in the order the rows were read.
    position = first - 1;
  } else {
    noteFirstRow(number, position + 1);
    records_.add();
  }
  InputRecord& record = records_[position];
  record.stateFromCity = row.stateFromCity;
  const std::string_view zip = row.field[qvxhost::kZip];
  const std::string_view zipState = row.field[qvxhost::kZipState];
  record.setAt(at);
  records_.setCity(position, row.field[qvxhost::kCity]);
  zip.copy(record.zip, 5);
  copyCode(row.field[qvxhost::kState], record.state);
  copyCode(zipState.empty() ? row.field[qvxhost::kState] : zipState, record.zipState);
  // Equal states cannot fail the test in finish, as the record itself puts its state in the set,
  // so the text is kept for unequal ones only. The erase removes text left by a row this one
  // replaced.
  if (record.zipState[0] != record.state[0] || record.zipState[1] != record.state[1])
    rowTexts_[position] = rowAsRead(fields, delimiter);
  else if (!rowTexts_.empty())
    rowTexts_.erase(position);
}

// The set is filled from all records before any is judged, so a refused record's own state still
// counts. Dropping records shifts the positions that firstRows_ and rowTexts_ refer to, so no row
// may be checked after this.
std::vector<BadRow> RowChecker::finish() {
  StateSet cityStates;
  for (const InputRecord& record : records_) cityStates.insert(codeText(record.state));
  std::vector<BadRow> bad;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const InputRecord& record = records_[i];
    if (!cityStates.contains(codeText(record.zipState))) {
      const Location at = record.at();
      const std::string detail = "ZIP state " + shownText(codeText(record.zipState)) +
                                 " is the state of no city in the input";
      log_.add(FaultKind::kZipStateOfNoCity, at, detail, shownText(codeText(record.zipState)));
      bad.push_back({at, detail, rowTexts_[static_cast<std::uint32_t>(i)]});
      continue;
    }
    if (record.stateFromCity) ++statesFromCities_;
    // Survivors slide down over the gaps: if record 2 of 0 to 4 is refused, 3 moves to 2 and 4 to
    // 3. rowTexts_ is still looked up by the old position i.
    if (kept != i) records_[kept] = records_[i];
    ++kept;
  }
  records_.truncate(kept);
  badRows_ += bad.size();
  return bad;
}

InputRecords RowChecker::takeRecords() {
  // Swapping with an empty temporary gives the memory back, where clear would keep a vector's
  // capacity.
  std::vector<bool>().swap(seen_);
  std::vector<std::uint32_t>().swap(firstRows_);
  std::vector<BadFirst>().swap(badFirst_);
  std::unordered_map<std::uint32_t, std::string>().swap(rowTexts_);
  return std::move(records_);
}

std::string rowAsRead(std::span<const std::string> fields, char delimiter) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += delimiter;
    const std::string& field = fields[i];
    // Quotes go only around fields that need them: with a comma as delimiter, a,b becomes "a,b",
    // and each inner quote is doubled.
    if (field.find_first_of(std::string{delimiter, '"', '\n', '\r'}) == std::string::npos) {
      text += field;
      continue;
    }
    text += '"';
    for (const char c : field) text += c == '"' ? std::string("\"\"") : std::string(1, c);
    text += '"';
  }
  return text;
}

}  // namespace qvxhost
