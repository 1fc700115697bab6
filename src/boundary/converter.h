// Converter: an open index file and every lookup on it.
//
// OpenQVXConverter builds one, calls open once and hands it to the host only
// when open returned 0; the host deletes it, which closes the file. Queries
// read the file through windows; once they have read a few, the file is read
// whole into memory and closed (LazyImageStream). Every
// operation is a failure boundary: nothing raised beneath it escapes, and it
// returns a ResultCode (outputs are written only on 0).
//
// Ownership: the converter owns its stream, header, tables, the three
// cursors, the name codec, the result text and the state name directory;
// everything it hands out lives until it is destroyed (see qvxconv.h for how
// long each answer stays valid). One thread at a time.
//
// Arguments the host may get wrong: a null out pointer gives
// ResultUserError (-6) and a null text the operation's refused-argument code
// (101 for a state, 102 for a city, 103 for a ZIP code); neither writes
// anything or touches a cursor. ZIP, state and city texts are read as
// query/lookup_texts.h says, the same way in every lookup.
#ifndef QVX_BOUNDARY_CONVERTER_H
#define QVX_BOUNDARY_CONVERTER_H

#include <cstdint>
#include <memory>
#include <string>

#include "boundary/city_list_cursor.h"
#include "boundary/failure_mapper.h"
#include "boundary/state_list_cursor.h"
#include "boundary/state_name_directory.h"
#include "boundary/zip_list_cursor.h"
#include "codec/name_codec.h"
#include "common/state_code_converter.h"
#include "query/converter_tables.h"
#include "query/key_text_cache.h"
#include "query/lazy_image_stream.h"
#include "query/stored_key_expander.h"
#include "qvxconv.h"
#include "storage/index_header.h"
#include "storage/stream.h"
#include "storage/stream_opener.h"

namespace qvx::internal {

class Converter final : public qvx::Converter {
 public:
  // opener supplies the index file's stream at open; it must outlive open.
  // Only memory allocation can fail here.
  explicit Converter(StreamOpener& opener = fileSystem());
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // Closes the file (aborting it when close fails); never raises.
  ~Converter() override;

  std::int32_t ZipCodesOfCity(const char* city, const char* state,
                              qvx::ResultCursor** out) noexcept override;
  std::int32_t ZipCodesOfState(const char* state, qvx::ResultCursor** out) noexcept override;
  std::int32_t CitiesOfState(const char* state, qvx::ResultCursor** out) noexcept override;
  std::int32_t CityOfZipCode(const char* zip, const char** out) noexcept override;
  std::int32_t StateOfZipCode(const char* zip, const char** out) noexcept override;
  std::int32_t StatesOfCity(const char* city, qvx::ResultCursor** out) noexcept override;
  std::int32_t AllStates(qvx::ResultCursor** out) noexcept override;
  qvx::StateNameDirectory* GetStateNames() noexcept override { return &stateNames_; }
  const DataDate* GetDataDate() noexcept override { return &header_.date; }

  // Opens the index file at path, checks its header and sets up the tables
  // and the codec. Returns 0; 111, 112 or 113 for a short, foreign or newer
  // header (the file stays open until destruction); -1 for any other header
  // status or a second call; or the mapped code of a failure, after aborting
  // the stream. Queries before a successful open return -1.
  std::int32_t open(const char* path) noexcept;

 private:
  // Whether a city text, as readCityText gives it, can be the name of a
  // stored city: not empty, and every byte has a code in the index's model.
  bool namesStoredCity(const std::string& city) const;

  template <typename Body>
  std::int32_t boundary(Body&& body) noexcept;
  template <typename Body>
  std::int32_t boundary(Body&& body, ResultCursor& refilled) noexcept;

  StreamOpener& opener_;
  FailureMapper mapper_;
  std::unique_ptr<LazyImageStream> stream_;  // none until open
  IndexHeader header_;
  ConverterTables tables_;
  StateListCursor stateCursor_;
  CityListCursor cityCursor_;
  ZipListCursor zipCursor_;
  StateCodeConverter stateCodes_;
  NameCodec codec_;
  StoredKeyExpander storedKeys_;  // over codec_, bound at open
  KeyTextCache cityTexts_;        // the texts of CityTable's keys
  KeyTextCache cityKeyTexts_;     // the texts of CityKeyTable's keys
  std::string cityText_;          // the city text of the query at hand, normalized
  // A city name of up to 256 characters or a state code; always terminated.
  char resultText_[kExpandedCitySize] = {};
  StateNameDirectory stateNames_;
  bool open_ = false;  // open returned 0
};

}  // namespace qvx::internal

#endif  // QVX_BOUNDARY_CONVERTER_H
