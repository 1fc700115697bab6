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
// A city under a name its ZIP code's place had before (SQUAW VALLEY, CA for
// 93675, now YOKUTS) is kOk with the reason "other_name" and the current name
// as the suggestion, when the checker is given the index's companion file,
// which knows such names.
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

namespace qvxhost::geo {
class GeoFile;
}

namespace qvxhost {

enum class Verdict { kOk, kFixable, kInvalid };

// "ok", "fixable" or "invalid"; never null.
const char* verdictName(Verdict verdict);

struct CheckResult {
  Verdict verdict = Verdict::kOk;
  // Empty when kOk, except "other_name: ..." (a former name): a fixed name ("city_misspelled",
  // "zip_unknown", ...), for some rows followed by ": " and words on the row; several faults of one
  // row are joined by "; ".
  std::string reason;
  // kFixable: the corrected text of each field the fix rewrites, empty for a
  // field it leaves as it is. The ZIP code has five digits, the city is as
  // the data spells it (ListChecker writes it in the list's letter case), the
  // state is its two-letter code.
  std::string zipExpected;
  std::string cityExpected;
  std::string stateExpected;
  // kInvalid: "CITY, ST" (or several joined by " or "), or ZIP codes joined
  // by " or ", for a person to choose from; or empty. A row under a former
  // name: the place's current "CITY, ST".
  std::string suggestion;
};

// The fixed name of a reason (the text before the first ": "), to count rows by.
std::string_view reasonKind(std::string_view reason);

class CityDirectory;

// How a state text was read: as a code, a name, an abbreviation of
// state_abbreviations.h ("Calif."), or not at all.
enum class StateReading { kCode, kName, kAbbreviation, kUnknown };

class AddressChecker {
 public:
  // formerNames: the companion file of the converter's index, for the known
  // other names of places; null when the index has none.
  // REQUIRES: converter and formerNames outlive the checker.
  explicit AddressChecker(qvx::Converter& converter,
                          const qvxhost::geo::GeoFile* formerNames = nullptr);
  ~AddressChecker();
  AddressChecker(const AddressChecker&) = delete;
  AddressChecker& operator=(const AddressChecker&) = delete;

  // The verdict on one row. Texts may be of any case and spacing; the ZIP code
  // text is judged by the library (five digits, ZIP+4 and what else it takes),
  // except one to four digits, which are read as a code that lost its leading
  // zeros (or, four digits, its last digit). A control byte in any of the
  // three texts makes the row kInvalid. Never throws except std::bad_alloc.
  CheckResult check(std::string_view zip, std::string_view city, std::string_view state);

  // For single lookups that found nothing: the places the name most likely
  // meant, as "SAINT LOUIS, MO", nearest first; empty when none is near.
  // state may be empty (any state), a two-letter code or a state name.
  std::vector<std::string> suggestCities(std::string_view city, std::string_view state);

 private:
  // The code of a state text, into code unless kUnknown.
  StateReading resolveState(std::string_view text, std::string& code);
  // The verdict on a row whose ZIP text is one to four digits.
  CheckResult checkShortZip(std::string_view digits, std::string_view city, std::string_view state);
  // The verdict on a row, its ZIP text read by the library.
  CheckResult checkPlace(std::string_view zip, std::string_view city, std::string_view state);
  // Whether the row's city (cityKey_) is a known other name of the place of
  // its ZIP code (zipText_).
  bool isFormerName();
  // The ZIP codes of the named city of the named state that start with
  // digits, sorted; the state's code goes to code.
  std::vector<std::string> zipsOfCityStartingWith(std::string_view city, std::string_view state,
                                                  std::string_view digits, std::string& code);

  qvx::Converter& converter_;
  const qvxhost::geo::GeoFile* formerNames_;
  std::unique_ptr<CityDirectory> cities_;
  // Buffers reused from row to row, so that a right row allocates nothing.
  std::string zipText_, zipCity_, zipState_, cityText_, stateText_, stateCode_, cityKey_, zipKey_;
  std::string foldedCity_, foldedZipCity_, resolveText_;
};

}  // namespace qvxhost

#endif  // QVX_HOST_CHECK_ADDRESS_CHECKER_H
