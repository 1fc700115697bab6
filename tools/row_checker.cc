/*
 * Checks mapped rows one at a time and turns the good ones into records, gathering all the faults
 * of a row before refusing it. A table indexed by ZIP number remembers where each code was first
 * seen and which record holds it, and this drives the handling of duplicates. A ZIP state can be
 * compared with the cities' states only once all rows are known, so finish() does that after the
 * last check().
 */
#include "row_checker.h"

#include <algorithm>
#include <array>

namespace qvxtool {
namespace {

using qvxinput::Field;

constexpr std::size_t kZipNumbers = 100000;

bool isControl(char c) {
  // Where char is signed, a byte such as 0xC3 is negative and would pass for a control byte
  // without the cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool hasControl(std::string_view text) { return std::any_of(text.begin(), text.end(), isControl); }

bool isTwoLetters(std::string_view text) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return text.size() == 2 && isLetter(text[0]) && isLetter(text[1]);
}

// The number of a five-digit ZIP code, or -1.
int zipNumber(std::string_view text) {
  if (text.size() != 5) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    // The length test makes the number unique despite leading zeros: "02139" gives 2139, and
    // "2139" is refused.
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The state codes, two capital letters each, as a bit per code.
class StateSet {
 public:
  void insert(std::string_view code) { bits_[slot(code)] = true; }
  bool contains(std::string_view code) const { return bits_[slot(code)]; }

 private:
  static std::size_t slot(std::string_view code) {
    // "NY" gives 13 * 26 + 24 = 362. Anything but two capital letters could index outside the
    // array; the records meet this because check() validates and capitalizes their states.
    return static_cast<std::size_t>(code[0] - 'A') * 26 + static_cast<std::size_t>(code[1] - 'A');
  }
  std::array<bool, 26 * 26> bits_{};
};

}  // namespace

RowChecker::RowChecker(FaultLog& log, DuplicatePolicy policy)
    : log_(log), policy_(policy), seen_(kZipNumbers) {}

bool RowChecker::check(const qvxinput::MappedRow& row, Location at,
                       std::span<const std::string> fields, char delimiter, std::string* faults) {
  ++rowsRead_;
  faults->clear();
  // The detail is appended to the row's text before it is moved into the log.
  const auto fault = [&](FaultKind kind, std::string detail, std::string example) {
    *faults += (faults->empty() ? "" : "; ") + detail;
    log_.add(kind, at, std::move(detail), std::move(example));
  };

  std::string missing;
  for (std::size_t f = 0; f < qvxinput::kFieldCount; ++f)
    if (row.missing & (1u << f))
      missing += (missing.empty() ? "'" : ", '") +
                 std::string(qvxinput::fieldName(static_cast<Field>(f))) + "'";
  if (!missing.empty())
    fault(
        FaultKind::kMissingColumn,
        (missing.find(',') == std::string::npos ? "missing column " : "missing columns ") + missing,
        missing);
  // A field's format is judged only when it is there and free of control bytes.
  const auto present = [&](Field f) {
    if (row.missing & (1u << f)) return false;
    const std::string_view text = row.field[f];
    if (!hasControl(text)) return true;
    const std::string what = std::string(qvxinput::fieldName(f)) + " " + shownText(text);
    fault(FaultKind::kControlByte, "control byte in the " + what, what);
    return false;
  };

  const std::string_view zip = row.field[qvxinput::kZip];
  const std::string_view city = row.field[qvxinput::kCity];
  const std::string_view state = row.field[qvxinput::kState];
  const std::string_view zipState = row.field[qvxinput::kZipState];
  int number = -1;
  // present() logs a control byte itself, so it is called once per field, and ahead of the format
  // test. The number stays -1 for a missing or malformed ZIP code, which then takes no part in the
  // duplicate check.
  if (present(qvxinput::kZip)) {
    number = zipNumber(zip);
    if (number < 0)
      fault(FaultKind::kBadZip, "ZIP code " + shownText(zip) + " is not five digits",
            shownText(zip));
  }
  if (present(qvxinput::kCity) && city.empty()) fault(FaultKind::kEmptyCity, "empty city", "");
  if (present(qvxinput::kState) && !isTwoLetters(state))
    fault(FaultKind::kBadState, "state " + shownText(state) + " is not two letters",
          shownText(state));
  if (present(qvxinput::kZipState) && !zipState.empty() && !isTwoLetters(zipState))
    fault(FaultKind::kBadZipState, "ZIP state " + shownText(zipState) + " is not two letters",
          shownText(zipState));

  Seen* seen = number >= 0 ? &seen_[static_cast<std::size_t>(number)] : nullptr;
  const bool repeated = seen != nullptr && seen->at.line != 0;
  if (repeated && policy_ == DuplicatePolicy::kError) {
    const std::string first =
        seen->at.file == at.file ? "line " + std::to_string(seen->at.line) : log_.where(seen->at);
    fault(FaultKind::kDuplicate,
          "ZIP code " + std::string(zip) + " occurs again (first on " + first + ")",
          std::string(zip));
  }
  if (!faults->empty()) {
    ++badRows_;
    // A bad row still claims its ZIP code, but with record left at 0, so a later row can tell that
    // no good record exists.
    if (seen != nullptr && !repeated) seen->at = at;
    return false;
  }

  InputRecord record;
  record.zip = zip;
  record.city = city;
  record.state = upperCase(state);
  record.zipState = zipState.empty() ? record.state : upperCase(zipState);
  record.at = at;
  // Only a record whose two states differ can be dropped by finish(), so only then is the row's
  // text worth its memory.
  if (record.zipState != record.state) record.rowText = rowAsRead(fields, delimiter);
  if (row.stateFromCity) ++statesFromCities_;

  if (repeated && seen->record != 0) {  // a policy picks one of two good rows
    ++duplicatesDropped_;
    // The later row takes over the earlier one's position, so the order of the records and the
    // stored positions stay valid. Under kFirst the new record is simply discarded.
    if (policy_ == DuplicatePolicy::kLast) records_[seen->record - 1] = std::move(record);
    return true;
  }
  // A repeat gets here when the earlier rows with its code were bad: it becomes the record, while
  // the noted location stays that of the first row.
  if (!repeated) seen->at = at;
  seen->record = static_cast<std::uint32_t>(records_.size() + 1);
  records_.push_back(std::move(record));
  return true;
}

std::vector<BadRow> RowChecker::finish() {
  StateSet cityStates;
  // The set is complete before anything is dropped, so the city state of a dropped record still
  // counts. Dropping shifts positions that seen_ refers to, so check() must not be called
  // afterwards.
  for (const InputRecord& record : records_) cityStates.insert(record.state);
  std::vector<BadRow> bad;
  const auto orphan = [&](const InputRecord& record) {
    if (cityStates.contains(record.zipState)) return false;
    const std::string detail =
        "ZIP state " + shownText(record.zipState) + " is the state of no city in the input";
    log_.add(FaultKind::kZipStateOfNoCity, record.at, detail, shownText(record.zipState));
    bad.push_back({record.at, detail, record.rowText});
    return true;
  };
  std::erase_if(records_, orphan);
  // check() accepted these rows, so they are counted as bad only here.
  badRows_ += bad.size();
  return bad;
}

std::string rowAsRead(std::span<const std::string> fields, char delimiter) {
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += delimiter;
    const std::string& field = fields[i];
    // Only the row's own delimiter forces quotes: a comma in a tab-separated row stays bare. Inner
    // quotes are doubled, so a"b becomes "a""b".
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

}  // namespace qvxtool
