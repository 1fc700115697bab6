/*
 * Makes a reproducible address list from ZIP code records and judges a checker's answers against
 * the damage done to it. For each row the generator rolls a fault, picks a record that can carry
 * it, damages one field and then varies the letter case. The truth it returns holds the record's
 * position, by which a caller finds the same record again for the judge. All randomness comes from
 * one seeded engine, so adding, dropping or reordering a draw changes every later row of the list.
 */
#include "check_list.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <unordered_set>

namespace qvx::bench {
namespace {

// Only A to Z are changed, whatever the locale; other bytes pass through untouched.
std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Plain ranges rather than std::isalpha, which depends on the locale and is undefined for negative
// char values.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::size_t LetterCount(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsLetter));
}

// The abbreviations a person writes for the first word of a city name.
struct Abbreviation {
  std::string_view word;
  std::array<std::string_view, 2> written;
};
// The words must be in capitals, because AbbreviationOf compares them with an upper-cased city.
constexpr std::array<Abbreviation, 5> kAbbreviations = {{{"SAINT", {"ST.", "ST"}},
                                                         {"SAINTE", {"STE", "STE."}},
                                                         {"FORT", {"FT", "FT."}},
                                                         {"MOUNT", {"MT", "MT."}},
                                                         {"POINT", {"PT", "PT."}}}};

// The word must be followed by a space, so "SAINTE GENEVIEVE" does not match SAINT, and a city
// that is just "Fort" matches nothing. The size test comes first and keeps the index after the
// word in range.
const Abbreviation* AbbreviationOf(const std::string& city) {
  const std::string upper = UpperCase(city);
  for (const Abbreviation& a : kAbbreviations)
    if (upper.size() > a.word.size() && upper.compare(0, a.word.size(), a.word) == 0 &&
        upper[a.word.size()] == ' ')
      return &a;
  return nullptr;
}

class Generator {
 public:
  Generator(const std::vector<ZipRecord>& records, std::uint64_t seed)
      : records_(records), random_(seed) {
    // Sorts the records into the pools that row() draws from. Each pool must end up non-empty,
    // since pick() divides by its size.
    for (std::uint32_t i = 0; i < records.size(); ++i) {
      zips_.insert(records[i].zip);
      states_.push_back(records[i].state);
      if (LetterCount(records[i].city) >= 6) longNames_.push_back(i);
      if (AbbreviationOf(records[i].city) != nullptr) abbreviable_.push_back(i);
    }
    // Without duplicates each state is equally likely to be drawn, however many ZIP codes it has.
    std::sort(states_.begin(), states_.end());
    states_.erase(std::unique(states_.begin(), states_.end()), states_.end());
  }

  // One row's fields and truth.
  RowTruth row(std::string& zip, std::string& city, std::string& state) {
    // The limits are cumulative: 0-4 misspelled, 5-6 abbreviated, 7-8 ZIP+4, 9-10 wrong state, 11
    // unknown ZIP code, and 12-99 no fault.
    const unsigned roll = static_cast<unsigned>(random_() % 100);
    Fault fault = Fault::kNone;
    if (roll < 5)
      fault = Fault::kMisspelled;
    else if (roll < 7)
      fault = Fault::kAbbreviated;
    else if (roll < 9)
      fault = Fault::kZipPlus4;
    else if (roll < 11)
      fault = Fault::kWrongState;
    else if (roll < 12)
      fault = Fault::kUnknownZip;
    // This draw is made even when one of the next two lines replaces it with a record fit for the
    // fault.
    std::uint32_t index = pick(records_.size());
    if (fault == Fault::kMisspelled) index = longNames_[pick(longNames_.size())];
    if (fault == Fault::kAbbreviated) index = abbreviable_[pick(abbreviable_.size())];
    const ZipRecord& r = records_[index];
    zip = r.zip;
    city = r.city;
    state = r.state;
    switch (fault) {
      case Fault::kNone:
        break;
      case Fault::kMisspelled:
        misspell(city);
        break;
      case Fault::kAbbreviated: {
        const Abbreviation* a = AbbreviationOf(city);
        // The rest of the name keeps its leading space: "SAINT PAUL" loses five characters and
        // becomes "ST. PAUL" or "ST PAUL".
        city = std::string(a->written[random_() % 2]) + city.substr(a->word.size());
        break;
      }
      case Fault::kZipPlus4: {
        // Starting at 1000 gives 1000 to 9999, so there are four digits without padding.
        const std::string plus4 = std::to_string(1000 + random_() % 9000);
        zip += (random_() % 2 == 0 ? "-" : " ") + plus4;
        break;
      }
      case Fault::kWrongState:
        // Draws again until the state differs, which needs at least two distinct states in the
        // records.
        do state = states_[pick(states_.size())];
        while (state == r.state);
        break;
      case Fault::kUnknownZip:
        // Five digits from 10000 to 99999, drawn again while the records hold that ZIP code.
        do zip = std::to_string(10000 + random_() % 90000);
        while (zips_.count(zip) != 0);
        break;
    }
    // Runs after the fault is placed, so damaged and abbreviated names vary in case too.
    switch (random_() % 3) {
      case 0:
        city = UpperCase(city), state = UpperCase(state);
        break;
      case 1:
        city = LowerCase(city), state = LowerCase(state);
        break;
      default:
        break;
    }
    return {index, fault};
  }

 private:
  // The count must not be zero. A plain remainder is used, so the result depends only on the
  // engine's output, which the C++ standard fixes, and not on a library's distribution.
  std::uint32_t pick(std::size_t count) { return static_cast<std::uint32_t>(random_() % count); }

  // One edit of a letter that leaves the letters changed.
  void misspell(std::string& city) {
    const std::string before = UpperCase(city);
    std::string letters;
    for (char c : before)
      if (IsLetter(c)) letters.push_back(c);
    // Each try starts again from the undamaged name, so edits never pile up. A try can change
    // nothing, as when a letter is replaced by itself, the two Ls of "DALLAS" are swapped, or the
    // neighbour is not a letter; the comparison of letters below then sends it round again.
    for (;;) {
      std::string text = before;
      std::size_t at = 0;
      do at = pick(text.size());
      while (!IsLetter(text[at]));
      const char other = static_cast<char>('A' + random_() % 26);
      switch (random_() % 4) {
        case 0:
          text[at] = other;
          break;
        case 1:
          text.erase(at, 1);
          break;
        case 2:
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), other);
          break;
        default:
          if (at + 1 < text.size() && IsLetter(text[at + 1])) std::swap(text[at], text[at + 1]);
          break;
      }
      std::string changed;
      for (char c : text)
        if (IsLetter(c)) changed.push_back(c);
      if (changed != letters) {
        city = text;
        return;
      }
    }
  }

  // Held by reference, so the records must outlive the generator.
  const std::vector<ZipRecord>& records_;
  std::mt19937_64 random_;
  std::unordered_set<std::string> zips_;
  std::vector<std::string> states_;
  std::vector<std::uint32_t> longNames_;
  std::vector<std::uint32_t> abbreviable_;
};

bool Contains(std::string_view text, const std::string& part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "none";
    case Fault::kMisspelled:
      return "misspelled city";
    case Fault::kAbbreviated:
      return "abbreviation";
    case Fault::kZipPlus4:
      return "ZIP+4";
    case Fault::kWrongState:
      return "wrong state";
    case Fault::kUnknownZip:
      return "unknown ZIP code";
  }
  return "?";
}

std::vector<RowTruth> WriteCheckList(const std::vector<ZipRecord>& records, std::size_t rows,
                                     std::uint64_t seed, std::ostream& out) {
  Generator generator(records, seed);
  std::vector<RowTruth> truths;
  truths.reserve(rows);
  out << "id,zip,city,state,note\n";
  std::string zip, city, state;
  for (std::size_t i = 0; i < rows; ++i) {
    truths.push_back(generator.row(zip, city, state));
    // A passthrough column that needs quoting now and then.
    const char* note = i % 50 == 0 ? ",\"call first, then \"\"ring\"\"\"" : ",";
    // Both notes begin with their own comma, so each row has five fields. The quoted one reads
    // back as: call first, then "ring". The other fields are written without quoting and must hold
    // no comma or quote.
    out << i + 1 << ',' << zip << ',' << city << ',' << state << note << '\n';
  }
  return truths;
}

// The fault decides which answers count. An abbreviation must be corrected, so "ok" or "invalid"
// there is wrong, while a misspelling or a wrong state may also be declined if the right place is
// named.
Judgement JudgeRow(const RowTruth& truth, const ZipRecord& record, const RowAnswer& answer) {
  const std::string city = UpperCase(record.city);
  // Reasons and suggestions are searched for this exact text, such as "DALLAS, TX", so a checker
  // has to write the city in capitals.
  const std::string place = city + ", " + record.state;
  // A fix names only the fields it changes, the city in the list's own letter
  // case: a right one changes what the fault broke, to what the record holds.
  const bool fixable = answer.status == "fixable";
  const bool cityFixed = fixable && UpperCase(std::string(answer.cityExpected)) == city;
  const bool stateFixed = fixable && answer.stateExpected == record.state;
  switch (truth.fault) {
    // A ZIP+4 code is a valid way to write the ZIP code, so the row must pass just like an
    // undamaged one.
    case Fault::kNone:
    case Fault::kZipPlus4:
      return answer.status == "ok" ? Judgement::kRight : Judgement::kWrong;
    case Fault::kAbbreviated:
      return cityFixed ? Judgement::kRight : Judgement::kWrong;
    case Fault::kMisspelled:
      if (cityFixed) return Judgement::kRight;
      // Declining names the place the row meant, as the ZIP code's own place
      // or among the equally near ones.
      return answer.status == "invalid" &&
                     (Contains(answer.reason, place) || Contains(answer.suggestion, place))
                 ? Judgement::kDeclined
                 : Judgement::kWrong;
    case Fault::kWrongState:
      if (stateFixed) return Judgement::kRight;
      return answer.status == "invalid" && Contains(answer.reason, place) ? Judgement::kDeclined
                                                                          : Judgement::kWrong;
    case Fault::kUnknownZip:
      return answer.status == "invalid" && answer.reason == "zip_unknown" ? Judgement::kRight
                                                                          : Judgement::kWrong;
  }
  // Reached only by a value outside the enumeration, as each named fault returns above.
  return Judgement::kWrong;
}

}  // namespace qvx::bench
