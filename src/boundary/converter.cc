/*
 * Runs the lookups of an index file behind the two boundary wrappers, which refuse work until open
 * has succeeded and turn raised failures into result codes. A lookup by city or ZIP code
 * normalizes its text, turns it into a coded key, a key prefix or a number, and lets a directory
 * narrow the records that a table reader then searches. Lists go out through one of three cursors,
 * single answers through resultText_. Queries of the same kind share these, so a later answer
 * replaces the earlier one. The codec and text caches set up by open serve the later queries.
 */
#include "boundary/converter.h"

#include <cstring>

#include "boundary/translate_failure.h"
#include "common/failure.h"
#include "query/city_prefix.h"
#include "query/lookup_texts.h"
#include "query/record_run.h"
#include "storage/table_layout.h"

namespace qvx::internal {
namespace {

// A host argument that cannot take an answer.
constexpr std::int32_t kNullOutput = qvx::ResultUserError;

// The city alone codes into a key. A city that does not is an invalid city
// in every lookup by city, including those that search by its prefix only:
// every stored key holds a city and more.
bool codesAsKey(NameCodec& codec, const std::string& city) {
  // The key is scratch; only whether the city can be coded at all matters here.
  std::uint8_t key[kCodedKeySize];
  return codec.compressKey(city.c_str(), "", key) != 0;
}

}  // namespace

Converter::Converter(StreamOpener& opener) : opener_(opener) {}

bool Converter::namesStoredCity(const std::string& city) const {
  // The index creator stores no empty name, and a byte without a code would
  // be coded as nothing, so that the key could name another city.
  return !city.empty() && codec_.codesEveryByte(city.c_str()) != 0;
}

Converter::~Converter() {
  // There is no stream when open was never called or failed before getting one.
  if (!stream_) return;
  translateFailures(
      [&] {
        // A close that raises is followed by abort, and the code is dropped because a destructor
        // has nobody to return it to.
        stream_->close();
        return 0;
      },
      [&](FailureKind kind) { return mapper_.codeOf(kind); }, [&] { stream_->abort(); });
}

template <typename Body>
std::int32_t Converter::boundary(Body&& body) noexcept {
  // Checked before the body runs, so no query reaches tables or a codec that open has not finished
  // setting up.
  if (!open_) return qvx::ResultUnknownFailure;
  return translateFailures(body, [&](FailureKind kind) { return mapper_.codeOf(kind); });
}

// As above, for a query that refills `refilled`: when it fails, the cursor
// may show a view its reader has dropped, so it is emptied.
template <typename Body>
std::int32_t Converter::boundary(Body&& body, ResultCursor& refilled) noexcept {
  if (!open_) return qvx::ResultUnknownFailure;
  return translateFailures(
      body, [&](FailureKind kind) { return mapper_.codeOf(kind); }, [&] { refilled.clear(); });
}

std::int32_t Converter::open(const char* path) noexcept {
  // Tests stream_ rather than open_: a first call that got a stream but then refused the header
  // also blocks a second one.
  if (stream_) return qvx::ResultUnknownFailure;
  return translateFailures(
      [&]() -> std::int32_t {
        // Raised rather than returned, so that a null path gets the same mapped file error as a
        // failed open.
        if (path == nullptr) throw FileError(FileCause::FileNotFound);
        stream_ = std::make_unique<LazyImageStream>(opener_.openForReading(path));
        stream_->seekAbsolute(0);
        // The header statuses are returned, not raised, so the abort handler below does not run
        // for them and open_ stays false.
        switch (header_.readFrom(*stream_)) {
          case HeaderValid:
            break;
          case HeaderBadMagic:
            return qvx::ResultBadMagic;
          case HeaderNewerVersion:
            return qvx::ResultNewerVersion;
          case HeaderTruncated:
            return qvx::ResultHeaderTruncated;
          default:
            return qvx::ResultUnknownFailure;
        }
        // From here on everything depends on the header just read: it gives the tables their
        // layout, the codec its model and the caches their sizes.
        tables_.setUp(*stream_, header_, stream_.get());
        codec_.loadModel(header_.codec, *stream_);
        storedKeys_.bind(codec_, header_.codec.repeatMode != 0);
        // Each cache is sized by its own table because texts are looked up by record number; a
        // number from one table means nothing in the other.
        cityTexts_.reset(header_.cityTableCount);
        cityKeyTexts_.reset(header_.cityKeyTableCount);
        stream_->arm();
        // Set last, so a failure in any step above leaves every query answering -1.
        open_ = true;
        return qvx::ResultOk;
      },
      [&](FailureKind kind) { return mapper_.codeOf(kind); },
      [&] {
        if (stream_) stream_->abort();
      });
}

std::int32_t Converter::ZipCodesOfCity(const char* city, const char* state,
                                       qvx::ResultCursor** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (city == nullptr) return qvx::ResultInvalidCity;
  if (state == nullptr) return qvx::ResultInvalidState;
  return boundary(
      [&]() -> std::int32_t {
        // Three zeroed bytes keep the two letters terminated, since codesEveryByte and compressKey
        // take the code as plain C text.
        char code[3] = {};
        if (!readStateText(state, code)) return qvx::ResultInvalidState;
        readCityText(city, cityText_);
        // Must come before compressKey: a byte without a code means that no stored key can match,
        // which is "not found" rather than an invalid city.
        if (!namesStoredCity(cityText_) || !codec_.codesEveryByte(code)) {
          return qvx::ResultZipsOfCityNotFound;
        }
        std::uint8_t key[kCodedKeySize];
        if (!codec_.compressKey(cityText_.c_str(), code, key)) return qvx::ResultInvalidCity;
        // The directory gives the run of city records in which findZipRange looks for the key.
        const RecordRun bucket = tables_.cityKeyDirectory.lookup(key);
        RecordRun zips;
        if (!tables_.cityTable.findZipRange(key, bucket, zips) || zips.count == 0) {
          return qvx::ResultZipsOfCityNotFound;
        }
        zipCursor_.fill(tables_.zipsByCity.range(zips.first, zips.count));
        *out = &zipCursor_;
        return qvx::ResultOk;
      },
      zipCursor_);
}

std::int32_t Converter::ZipCodesOfState(const char* state, qvx::ResultCursor** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (state == nullptr) return qvx::ResultInvalidState;
  return boundary(
      [&]() -> std::int32_t {
        char code[2];
        if (!readStateText(state, code)) return qvx::ResultInvalidState;
        RecordRun zips;
        if (!tables_.stateTable.findZipRange(code, zips) || zips.count == 0) {
          return qvx::ResultZipsOfStateNotFound;
        }
        // The cursor is filled before the output is written, so a fill that raises leaves the
        // host's variable alone.
        zipCursor_.fill(tables_.zipsByState.range(zips.first, zips.count));
        *out = &zipCursor_;
        return qvx::ResultOk;
      },
      zipCursor_);
}

std::int32_t Converter::CitiesOfState(const char* state, qvx::ResultCursor** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (state == nullptr) return qvx::ResultInvalidState;
  return boundary(
      [&]() -> std::int32_t {
        char code[2];
        if (!readStateText(state, code)) return qvx::ResultInvalidState;
        RecordRun keys;
        if (!tables_.stateTable.findKeyRange(code, keys) || keys.count == 0) {
          return qvx::ResultCitiesOfStateNotFound;
        }
        // keys.first goes along because the cache counts records from the start of the table: with
        // a run starting at 40, item 2 is cached as record 42.
        cityCursor_.fill(tables_.cityKeys.range(keys.first, keys.count), keys.first, storedKeys_,
                         cityKeyTexts_);
        *out = &cityCursor_;
        return qvx::ResultOk;
      },
      cityCursor_);
}

std::int32_t Converter::CityOfZipCode(const char* zip, const char** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (zip == nullptr) return qvx::ResultInvalidZip;
  // No cursor is refilled here, so the plain boundary is used and lists handed out earlier survive
  // a failure.
  return boundary([&]() -> std::int32_t {
    std::uint32_t number = 0;
    if (!readZipText(zip, number)) return qvx::ResultInvalidZip;
    std::uint32_t cityIndex = 0;
    if (!tables_.zipTable.findCityIndex(number, tables_.zipDirectory.lookupZip(number),
                                        cityIndex)) {
      return qvx::ResultCityOfZipNotFound;
    }
    // A city index beyond the city table (0xFFFF, the missing city, among
    // them) raises FormatError here.
    const std::uint8_t* record = tables_.cityTable.checkedRecordAt(cityIndex);
    // expand writes nothing when it refuses, so the earlier result text
    // stays as it was.
    if (!cityTexts_.expand(storedKeys_, cityIndex, record + kCityRecordKey, resultText_, nullptr)) {
      throw FormatError("stored city key cannot be expanded", "CityTable");
    }
    *out = resultText_;
    return qvx::ResultOk;
  });
}

std::int32_t Converter::StateOfZipCode(const char* zip, const char** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (zip == nullptr) return qvx::ResultInvalidZip;
  return boundary([&]() -> std::int32_t {
    std::uint32_t number = 0;
    if (!readZipText(zip, number)) return qvx::ResultInvalidZip;
    std::uint32_t stateIndex = 0;
    if (!tables_.zipTable.findStateIndex(number, tables_.zipDirectory.lookupZip(number),
                                         stateIndex)) {
      return qvx::ResultStateOfZipNotFound;
    }
    // A state index beyond the state table raises FormatError here.
    const std::uint8_t* record = tables_.stateTable.checkedRecordAt(stateIndex);
    // Overwrites the same buffer that CityOfZipCode hands out, so a host that needs both answers
    // must copy the first.
    stateCodes_.codeText(reinterpret_cast<const char*>(record + kStateRecordCode), resultText_);
    *out = resultText_;
    return qvx::ResultOk;
  });
}

std::int32_t Converter::StatesOfCity(const char* city, qvx::ResultCursor** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (city == nullptr) return qvx::ResultInvalidCity;
  return boundary(
      [&]() -> std::int32_t {
        readCityText(city, cityText_);
        if (!namesStoredCity(cityText_)) {
          // A search that finds nothing also leaves the list empty, so clearing here makes both
          // "not found" answers leave the same state.
          stateCursor_.clear();
          return qvx::ResultStatesOfCityNotFound;
        }
        // The search below uses only a prefix, so a city that does not code as a key has to be
        // refused here.
        if (!codesAsKey(codec_, cityText_)) return qvx::ResultInvalidCity;
        CityPrefix prefix;
        if (!codec_.compressCityPrefix(cityText_.c_str(), prefix.bits, prefix.bitCount)) {
          return qvx::ResultInvalidCity;
        }
        stateCursor_.fillByCity(tables_.cityKeyDirectory, tables_.cityTable, cityText_.c_str(),
                                prefix, storedKeys_, cityTexts_);
        // Finding no state is not a failure of fillByCity; it shows only as an empty list.
        if (stateCursor_.Count() == 0) return qvx::ResultStatesOfCityNotFound;
        *out = &stateCursor_;
        return qvx::ResultOk;
      },
      stateCursor_);
}

std::int32_t Converter::AllStates(qvx::ResultCursor** out) noexcept {
  if (out == nullptr) return kNullOutput;
  return boundary(
      [&]() -> std::int32_t {
        // An empty state table still gives ResultOk, with a cursor whose count is 0.
        stateCursor_.fillAllStates(tables_.stateTable, stateCodes_);
        *out = &stateCursor_;
        return qvx::ResultOk;
      },
      stateCursor_);
}

}  // namespace qvx::internal
