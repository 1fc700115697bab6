// qvxconv.h: the one public header of the offline ZIP code library.
//
// The library lives in libqvxconv.so and is reached through two plain
// functions, OpenQVXConverter and OpenQVXIDXCreator. Everything else crosses
// the boundary as an abstract class (a table of virtual operations) and as
// 32-bit result codes: no exception ever leaves the library.
//
// Ownership and lifetimes
// - A Converter or IndexCreator obtained from a factory belongs to the host,
//   which deletes it exactly once (`delete converter;`).
// - Cursors, result texts, the StateNameDirectory and the DataDate handed out
//   by a Converter belong to the converter and die with it; never delete them.
// - A cursor's items stay valid until the next call that refills the same
//   cursor. The text that Next/Prev of a ZIP or city cursor hands out is
//   overwritten by the following Next/Prev on that cursor.
// - The result text of CityOfZipCode/StateOfZipCode stays valid until the next
//   successful CityOfZipCode/StateOfZipCode.
// - Outputs are written only when an operation returns 0 (ResultOk).
//
// Threads: the library starts no thread and takes no lock. Use each object,
// with everything it hands out, from one thread at a time. Two index builds
// must not run at the same time in one process.
//
// Texts are NUL-terminated 8-bit strings. Every lookup reads the texts it
// takes in one way ("white space" is ASCII white space, " \t\n\v\f\r"):
// - A ZIP code text is, after optional surrounding white space, one to five
//   digits (a shorter one is read with leading zeros: "501" is 00501),
//   optionally followed by a ZIP+4 extension ('-' or one space, then exactly
//   four digits), or nine digits: "90210", " 90210 ", "90210-1234",
//   "90210 1234", "902101234". Any other text (a sign, letters, another
//   length, a number past 99999) is no ZIP code: ResultInvalidZip (103). A
//   ZIP code that the index does not hold is ResultCityOfZipNotFound (105)
//   or ResultStateOfZipNotFound (108).
// - A state text is, after trimming white space, a two-letter code or the
//   full name of a state of the StateNameDirectory, in any letter case
//   ("ca", "California", " CA "). Anything else, a null text included, is
//   ResultInvalidState (101) in every lookup that takes a state. A state the
//   index does not hold is that lookup's not-found code.
// - A city text is read as the index creator reads city names: white space
//   trimmed at both ends, every inner run of spaces read as one space, ASCII
//   letter case ignored. A city that the index does not hold, an empty one and
//   one with a byte that no stored name contains among them, is the lookup's
//   not-found code (107 or 109); a null city, or one too long for any key,
//   is ResultInvalidCity (102).
//
// Lists come in the order the index file stores them, which is neither
// alphabetical nor by ZIP code unless said so; sort them for display:
// - ZipCodesOfCity, ZipCodesOfState: the ZIP codes of the city (or state) in
//   the order the index build left them, not necessarily ascending;
// - CitiesOfState: each city of the state once, in the byte order of the
//   cities' coded keys;
// - StatesOfCity: the states in the byte order of the city's coded keys;
// - AllStates: the state codes in ascending byte order ("AK" before "AL").
//
// Minimal use:
//   qvx::Converter* conv = nullptr;
//   if (OpenQVXConverter("zips.qvx", &conv) == qvx::ResultOk) {
//     qvx::ResultCursor* zips = nullptr;
//     if (conv->ZipCodesOfCity("Beverly Hills", "CA", &zips) == qvx::ResultOk)
//       for (const char* zip; zips->Next(&zip);) std::puts(zip);
//     delete conv;
//   }
#ifndef QVXCONV_H
#define QVXCONV_H

#include <cstdint>

#if defined(QVX_BUILDING_LIBRARY)
#define QVX_EXPORT __attribute__((visibility("default")))
#else
#define QVX_EXPORT
#endif

namespace qvx {

// Results of OpenQVXConverter, OpenQVXIDXCreator and every Converter query.
// The numbers are part of the interface and never change.
enum ResultCode : std::int32_t {
  ResultOk = 0,
  ResultUnknownFailure = -1,
  ResultMemoryError = -2,
  ResultFormatError = -3,
  ResultFileError = -4,
  ResultResourceError = -5,
  ResultUserError = -6,
  ResultNotSupported = -7,
  ResultInvalidState = 101,
  ResultInvalidCity = 102,
  ResultInvalidZip = 103,
  ResultCitiesOfStateNotFound = 104,
  ResultCityOfZipNotFound = 105,
  ResultZipsOfStateNotFound = 106,
  ResultZipsOfCityNotFound = 107,
  ResultStateOfZipNotFound = 108,
  ResultStatesOfCityNotFound = 109,
  ResultHeaderTruncated = 111,
  ResultBadMagic = 112,
  ResultNewerVersion = 113,
};

// Results of IndexCreator::CreateIndex; a numbering of its own.
enum CreateResult : std::int32_t {
  CreateOk = 0,
  CreateCancelled = 1,
  CreateNoRecords = 2,
  CreateFailed = -1,
  CreateMemoryError = -2,
  CreateFileError = -3,
};

// The meaning of a ResultCode in words; never null.
inline const char* DescribeResult(std::int32_t code) {
  switch (code) {
    case ResultOk:
      return "success";
    case ResultUnknownFailure:
      return "unexpected failure";
    case ResultMemoryError:
      return "out of memory";
    case ResultFormatError:
      return "the index file is damaged or truncated";
    case ResultFileError:
      return "the file cannot be found, read or written";
    case ResultResourceError:
      return "a resource is missing";
    case ResultUserError:
      return "an argument was refused: a null output pointer, or an index or size out of range";
    case ResultNotSupported:
      return "operation not supported";
    case ResultInvalidState:
      return "not a state: the text is neither a two-letter code nor a state name";
    case ResultInvalidCity:
      return "no city name given, or one too long for any stored key";
    case ResultInvalidZip:
      return "not a ZIP code: up to five digits, ZIP+4 or nine digits expected";
    case ResultCitiesOfStateNotFound:
      return "no cities found for the state";
    case ResultCityOfZipNotFound:
      return "ZIP code not found";
    case ResultZipsOfStateNotFound:
      return "no ZIP codes found for the state";
    case ResultZipsOfCityNotFound:
      return "no ZIP codes found for the city in that state";
    case ResultStateOfZipNotFound:
      return "ZIP code not found";
    case ResultStatesOfCityNotFound:
      return "no state has a city of that name";
    case ResultHeaderTruncated:
      return "the file ends inside the index header";
    case ResultBadMagic:
      return "not an index file";
    case ResultNewerVersion:
      return "the index file was written by a newer version";
    default:
      return "unknown result code";
  }
}

// The meaning of a CreateResult in words; never null.
inline const char* DescribeCreateResult(std::int32_t code) {
  switch (code) {
    case CreateOk:
      return "index built";
    case CreateCancelled:
      return "cancelled";
    case CreateNoRecords:
      return "the data source has no records";
    case CreateFailed:
      return "the data is not valid for an index, or the build failed";
    case CreateMemoryError:
      return "out of memory";
    case CreateFileError:
      return "the index file cannot be written";
    default:
      return "unknown result code";
  }
}

// The date of the data, as stored in the index file.
struct DataDate {
  std::uint8_t day;
  std::uint8_t month;
  std::uint16_t year;
};

// A walk over the answers of one query. Owned by the converter.
// Next and Prev hand out the item at the current position and then move;
// both return 0 past either end and leave *text untouched.
class ResultCursor {
 public:
  virtual std::uint32_t Count() = 0;
  virtual void MoveFirst() = 0;
  virtual std::uint32_t MoveLast() = 0;
  virtual int IsFirst() = 0;
  virtual int IsLast() = 0;
  virtual int Next(const char** text) = 0;
  virtual int Prev(const char** text) = 0;

 protected:
  virtual ~ResultCursor() = default;
};

// The built-in table of the 62 state names and codes. Owned by the converter.
// Texts handed out are constants of the library.
class StateNameDirectory {
 protected:
  virtual ~StateNameDirectory() = default;

 public:
  // 1 and *code set when name is a known state name (any letter case), else 0.
  virtual int CodeOfName(const char* name, const char** code) = 0;
  // 1 and *name set when code is a known state code (any letter case), else 0.
  virtual int NameOfCode(const char* code, const char** name) = 0;
};

// An open index file. Owned by the host; delete it to close the file.
class Converter {
 public:
  virtual ~Converter() = default;
  virtual std::int32_t ZipCodesOfCity(const char* city, const char* state, ResultCursor** out) = 0;
  virtual std::int32_t ZipCodesOfState(const char* state, ResultCursor** out) = 0;
  virtual std::int32_t CitiesOfState(const char* state, ResultCursor** out) = 0;
  virtual std::int32_t CityOfZipCode(const char* zip, const char** out) = 0;
  virtual std::int32_t StateOfZipCode(const char* zip, const char** out) = 0;
  virtual std::int32_t StatesOfCity(const char* city, ResultCursor** out) = 0;
  virtual std::int32_t AllStates(ResultCursor** out) = 0;
  virtual StateNameDirectory* GetStateNames() = 0;
  virtual const DataDate* GetDataDate() = 0;
};

// Implemented by the host: the records of an index build, delivered twice.
// Texts are owned by the host and need only live until the next call.
//
// What a build accepts (anything else fails it with CreateFailed):
// - zip5: exactly five ASCII digits, each ZIP code once;
// - cityState and zipState: two ASCII letters in either case (stored
//   upper-cased); a ZIP code's own state must be the state of some city;
// - city: leading and trailing white space and inner runs of spaces are
//   dropped; what is left must not be empty nor hold a control byte (0x00
//   to 0x1F, 0x7F). Bytes from 0x80 on are stored as they are, whatever
//   character set they belong to; matching folds the case of the ASCII
//   letters a to z only. The city and its state must fit a coded key of 22
//   bytes, a limit that depends on the code lengths the data gives;
// - the DataDate: a real calendar day of the years 1 to 9999.
// An index holds at most kMaxIndexRecords records (its tables link records
// by 16-bit numbers); a source that counts more fails the build.
inline constexpr std::uint32_t kMaxIndexRecords = 65535;

class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual int Reserved1() { return 0; }  // never called by the library
  // The number of records; the same nonzero number on every call of a run.
  virtual std::uint32_t RecordCount() = 0;
  virtual int Reserved3() { return 0; }  // never called by the library
  // Second pass: nonzero when a record was delivered, 0 at the end.
  virtual int LoadNext(const char** zipState, const char** cityState, const char** city,
                       const char** zip5) = 0;
  // First pass: nonzero when a record was delivered, 0 at the end.
  virtual int ScanNext(const char** cityState, const char** city, const char** zip5) = 0;
};

// Implemented by the host: polled during a build; nonzero stops it.
class CancelFlag {
 public:
  virtual ~CancelFlag() = default;
  virtual std::int32_t IsCancelled() = 0;
};

// One progress report; valid during the Report call only. Within one
// CreateIndex call a report's text lies at the address of the report before
// it exactly when the two texts are equal, so a host can tell a new message
// by its address alone.
struct ProgressInfo {
  const char* text;
  float fraction;  // 0 to 1
};

// A build that refuses a record, the source or the date reports why before
// it returns CreateFailed: one last ProgressInfo whose text begins with this
// prefix, for example
//   refused record 7 (ZIP code "90210", city "Beverly\x01Hills", state "CA"):
//   the city holds a control byte (0x00 to 0x1F or 0x7F)
// A record is numbered from 1 within its pass; the record refused is always
// the one the last ScanNext or LoadNext delivered.
inline constexpr char kRefusedPrefix[] = "refused ";

// Implemented by the host: receives progress reports of a build.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual int Report(const ProgressInfo* info, std::int32_t reserved) = 0;
};

// Builds index files. Owned by the host; holds no state between runs.
class IndexCreator {
 public:
  virtual ~IndexCreator() = default;
  // Reads source twice and writes the index file at path. cancel and progress
  // may be null. Returns a CreateResult. The file at path is replaced only
  // when the result is CreateOk; otherwise what was there stays untouched.
  // A symbolic link at path stays: the file it points to is replaced. A path
  // that exists and is not a regular file (a directory, a FIFO, a device)
  // gives CreateFileError. The new file is written without a name beside its
  // target where the file system allows, so a build that is killed leaves
  // nothing; elsewhere it is named PATH.tmp-PID-N, and the next build on the
  // same path removes those of processes that no longer run.
  virtual std::int32_t CreateIndex(DataSource* source, const DataDate* date, const char* path,
                                   CancelFlag* cancel, ProgressSink* progress) = 0;
};

}  // namespace qvx

extern "C" {
// Opens the index file at path. On ResultOk *out holds a new converter owned
// by the host; on any other result *out is not written.
QVX_EXPORT std::int32_t OpenQVXConverter(const char* path, qvx::Converter** out) noexcept;
// On ResultOk *out holds a new index creator owned by the host.
QVX_EXPORT std::int32_t OpenQVXIDXCreator(qvx::IndexCreator** out) noexcept;
}

#endif  // QVXCONV_H
