// address_checker.h: the verdict on one address row (ZIP code, city, state)
// and the names a person most likely meant, for any front end of the library.
//
// The checker reaches the library only through qvxconv.h. It keeps, per state
// it has met, the state's city names in a matching form, so the first row of
// a state costs one CitiesOfState walk and later rows cost only lookups.
//
// Precision before recall: a row is kFixable only when exactly one correction
// makes it right. When two names are equally near, the row is kInvalid and
// both are named in the suggestion. A suggestion is for a person to accept;
// it never turns a row kOk or kFixable.
//
// Ownership and threads: the checker borrows the converter, which must
// outlive it. Use each checker (and its converter) from one thread at a time;
// give each thread a converter and a checker of its own.
#ifndef QVX_HOST_CHECK_ADDRESS_CHECKER_H
#define QVX_HOST_CHECK_ADDRESS_CHECKER_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvxconv.h"

namespace qvxhost {

enum class Verdict { kOk, kFixable, kInvalid };

// "ok", "fixable" or "invalid"; never null.
const char* verdictName(Verdict verdict);

struct CheckResult {
  Verdict verdict = Verdict::kOk;
  // In words, empty when kOk: a fixed phrase ("city misspelled", "ZIP code
  // unknown", ...), for some rows followed by ": " and the names concerned.
  std::string reason;
  std::string cityExpected;   // kFixable: the corrected city, as the data spells it
  std::string stateExpected;  // kFixable: the corrected two-letter state code
  std::string suggestion;     // kInvalid: "CITY, ST" (or two joined by " or "), or empty
};

// The fixed phrase of a reason (the text before ": "), to count rows by.
std::string_view reasonKind(std::string_view reason);

class CityDirectory;

class AddressChecker {
 public:
  // REQUIRES: converter outlives the checker.
  explicit AddressChecker(qvx::Converter& converter);
  ~AddressChecker();
  AddressChecker(const AddressChecker&) = delete;
  AddressChecker& operator=(const AddressChecker&) = delete;

  // The verdict on one row. Texts may be of any case and spacing; the ZIP code
  // text is judged by the library (five digits, ZIP+4 and what else it takes).
  // Never throws except std::bad_alloc.
  CheckResult check(std::string_view zip, std::string_view city, std::string_view state);

  // For single lookups that found nothing: the places the name most likely
  // meant, as "SAINT LOUIS, MO", nearest first; empty when none is near.
  // state may be empty (any state), a two-letter code or a state name.
  std::vector<std::string> suggestCities(std::string_view city, std::string_view state);

 private:
  // The code of a state text given as a code or a name; false if it is neither.
  bool resolveState(std::string_view text, std::string& code, bool& byName);

  qvx::Converter& converter_;
  std::unique_ptr<CityDirectory> cities_;
  // Buffers reused from row to row, so that a right row allocates nothing.
  std::string zipText_, zipCity_, zipState_, cityText_, stateText_, stateCode_, cityKey_, zipKey_;
};

}  // namespace qvxhost

#endif  // QVX_HOST_CHECK_ADDRESS_CHECKER_H
