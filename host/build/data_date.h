// data_date.h: the date of an index's data, as the user writes it (YYYY-MM-DD).
#ifndef QVX_HOST_BUILD_DATA_DATE_H
#define QVX_HOST_BUILD_DATA_DATE_H

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "qvxconv.h"

namespace qvxhost {

// The date that `text` names in the form YYYY-MM-DD, or nullopt when the text
// has another form or names no day of the calendar (2023-02-29, 2024-13-01).
std::optional<qvx::DataDate> parseDataDate(std::string_view text);

// Why `text` is not a data date, in words that follow the text: "is not of
// the form YYYY-MM-DD", or "names no day of the calendar" when it has that
// form (2026-02-30, 2024-13-01, 0000-01-01). Empty when parseDataDate takes it.
std::string dataDateFault(std::string_view text);

// Today's date in the local time zone.
qvx::DataDate today();

// The local date of a moment.
qvx::DataDate localDateOf(std::time_t moment);

// YYYY-MM-DD, with the fields as they are (a damaged file may hold 0 or 99).
std::string formatDataDate(const qvx::DataDate& date);

}  // namespace qvxhost

#endif  // QVX_HOST_BUILD_DATA_DATE_H
