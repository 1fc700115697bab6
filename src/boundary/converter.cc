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

}  // namespace

Converter::Converter(StreamOpener& opener) : opener_(opener) {}

bool Converter::namesStoredCity(const std::string& city) const {
  // The index creator stores no empty name, and a byte without a code would
  // be coded as nothing, so that the key could name another city.
  return !city.empty() && codec_.codesEveryByte(city.c_str()) != 0;
}

Converter::~Converter() {
  if (!stream_) return;
  translateFailures(
      [&] {
        stream_->close();
        return 0;
      },
      [&](FailureKind kind) { return mapper_.CodeOf(kind); }, [&] { stream_->abort(); });
}

template <typename Body>
std::int32_t Converter::boundary(Body&& body) noexcept {
  if (!open_) return qvx::ResultUnknownFailure;
  return translateFailures(body, [&](FailureKind kind) { return mapper_.CodeOf(kind); });
}

// As above, for a query that refills `refilled`: when it fails, the cursor
// may show a view its reader has dropped, so it is emptied.
template <typename Body>
std::int32_t Converter::boundary(Body&& body, ResultCursor& refilled) noexcept {
  if (!open_) return qvx::ResultUnknownFailure;
  return translateFailures(
      body, [&](FailureKind kind) { return mapper_.CodeOf(kind); }, [&] { refilled.Clear(); });
}

std::int32_t Converter::Open(const char* path) noexcept {
  if (stream_) return qvx::ResultUnknownFailure;
  return translateFailures(
      [&]() -> std::int32_t {
        if (path == nullptr) throw FileError(FileCause::FileNotFound);
        stream_ = std::make_unique<LazyImageStream>(opener_.openForReading(path));
        stream_->seekAbsolute(0);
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
        tables_.SetUp(*stream_, header_, stream_.get());
        codec_.loadModel(header_.codec, *stream_);
        storedKeys_.bind(codec_, header_.codec.repeatMode != 0);
        cityTexts_.reset(header_.cityTableCount);
        cityKeyTexts_.reset(header_.cityKeyTableCount);
        stream_->arm();
        open_ = true;
        return qvx::ResultOk;
      },
      [&](FailureKind kind) { return mapper_.CodeOf(kind); },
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
        char code[3] = {};
        if (!ReadStateText(state, code)) return qvx::ResultInvalidState;
        ReadCityText(city, cityText_);
        if (!namesStoredCity(cityText_) || !codec_.codesEveryByte(code)) {
          return qvx::ResultZipsOfCityNotFound;
        }
        std::uint8_t key[kCodedKeySize];
        if (!codec_.compressKey(cityText_.c_str(), code, key)) return qvx::ResultInvalidCity;
        const RecordRun bucket = tables_.cityKeyDirectory.Lookup(key);
        RecordRun zips;
        if (!tables_.cityTable.FindZipRange(key, bucket, zips) || zips.count == 0) {
          return qvx::ResultZipsOfCityNotFound;
        }
        zipCursor_.Fill(tables_.zipsByCity.Range(zips.first, zips.count));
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
        if (!ReadStateText(state, code)) return qvx::ResultInvalidState;
        RecordRun zips;
        if (!tables_.stateTable.FindZipRange(code, zips) || zips.count == 0) {
          return qvx::ResultZipsOfStateNotFound;
        }
        zipCursor_.Fill(tables_.zipsByState.Range(zips.first, zips.count));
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
        if (!ReadStateText(state, code)) return qvx::ResultInvalidState;
        RecordRun keys;
        if (!tables_.stateTable.FindKeyRange(code, keys) || keys.count == 0) {
          return qvx::ResultCitiesOfStateNotFound;
        }
        cityCursor_.Fill(tables_.cityKeys.Range(keys.first, keys.count), keys.first, storedKeys_,
                         cityKeyTexts_);
        *out = &cityCursor_;
        return qvx::ResultOk;
      },
      cityCursor_);
}

std::int32_t Converter::CityOfZipCode(const char* zip, const char** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (zip == nullptr) return qvx::ResultInvalidZip;
  return boundary([&]() -> std::int32_t {
    std::uint32_t number = 0;
    if (!ReadZipText(zip, number)) return qvx::ResultInvalidZip;
    std::uint32_t cityIndex = 0;
    if (!tables_.zipTable.FindCityIndex(number, tables_.zipDirectory.LookupZip(number),
                                        cityIndex)) {
      return qvx::ResultCityOfZipNotFound;
    }
    // A city index beyond the city table (0xFFFF, the missing city, among
    // them) raises FormatError here.
    const std::uint8_t* record = tables_.cityTable.RecordAt(cityIndex);
    // Expand writes nothing when it refuses, so the earlier result text
    // stays as it was.
    if (!cityTexts_.Expand(storedKeys_, cityIndex, record + kCityRecordKey, resultText_, nullptr)) {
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
    if (!ReadZipText(zip, number)) return qvx::ResultInvalidZip;
    std::uint32_t stateIndex = 0;
    if (!tables_.zipTable.FindStateIndex(number, tables_.zipDirectory.LookupZip(number),
                                         stateIndex)) {
      return qvx::ResultStateOfZipNotFound;
    }
    // A state index beyond the state table raises FormatError here.
    const std::uint8_t* record = tables_.stateTable.RecordAt(stateIndex);
    stateCodes_.CodeText(reinterpret_cast<const char*>(record + kStateRecordCode), resultText_);
    *out = resultText_;
    return qvx::ResultOk;
  });
}

std::int32_t Converter::StatesOfCity(const char* city, qvx::ResultCursor** out) noexcept {
  if (out == nullptr) return kNullOutput;
  if (city == nullptr) return qvx::ResultInvalidCity;
  return boundary(
      [&]() -> std::int32_t {
        ReadCityText(city, cityText_);
        if (!namesStoredCity(cityText_)) {
          stateCursor_.Clear();
          return qvx::ResultStatesOfCityNotFound;
        }
        std::uint8_t key[kCodedKeySize];
        if (!codec_.compressKey(cityText_.c_str(), "", key)) return qvx::ResultInvalidCity;
        CityPrefix prefix;
        if (!codec_.compressCityPrefix(cityText_.c_str(), prefix.bits, prefix.bitCount)) {
          return qvx::ResultInvalidCity;
        }
        stateCursor_.FillByCity(tables_.cityKeyDirectory, tables_.cityTable, cityText_.c_str(),
                                prefix, storedKeys_, cityTexts_);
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
        stateCursor_.FillAllStates(tables_.stateTable, stateCodes_);
        *out = &stateCursor_;
        return qvx::ResultOk;
      },
      stateCursor_);
}

}  // namespace qvx::internal
