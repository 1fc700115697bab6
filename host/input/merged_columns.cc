/*
 * Builds one list of output columns out of several tables' columns and moves each row's fields
 * into it. addTable matches a table's columns against the list, appends those that are new and
 * records where each one goes; place and placesInOrder then work from that record. The list may
 * grow with each table, so rows are to be placed after the last addTable if they are to have equal
 * width.
 */
#include "host/input/merged_columns.h"

#include <algorithm>

namespace qvxhost {
namespace {

// Lower case, trimmed, with spaces and hyphens read as underscores: "Zip Code"
// and "zip_code" name one column.
std::string columnKey(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  std::string key(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
  }
  return key;
}

}  // namespace

std::size_t MergedColumns::addTable(std::span<const std::string> header, const ColumnMap& map,
                                    std::size_t width) {
  const bool named = !header.empty();
  hasHeader_ = hasHeader_ || named;
  std::vector<std::size_t> places(width);
  // Output columns already used by this table. Two columns named "note" in one header thus get two
  // output columns, and a later table with the same pair meets them in the same order.
  std::vector<bool> taken(names_.size(), false);
  for (std::size_t i = 0; i < width; ++i) {
    int field = -1;
    for (std::size_t f = 0; f < kFieldCount; ++f)
      if (map.position[f] == i) field = static_cast<int>(f);
    const std::string name =
        named && i < header.size() ? header[i] : "column_" + std::to_string(i + 1);
    // A mapped column is matched by its field and not by its name, so its key stays empty and is
    // never compared.
    const std::string key = field >= 0 ? std::string() : columnKey(name);
    std::size_t column = names_.size();
    for (std::size_t c = 0; c < names_.size(); ++c) {
      const bool same =
          field >= 0 ? fieldOfColumn_[c] == field : fieldOfColumn_[c] < 0 && keys_[c] == key;
      if (same && !taken[c]) {
        column = c;
        break;
      }
    }
    // The four vectors below run in parallel, one entry per output column, and must grow together.
    if (column == names_.size()) {
      names_.push_back(field >= 0 && !named ? std::string(fieldName(static_cast<Field>(field)))
                                            : name);
      keys_.push_back(key);
      fieldOfColumn_.push_back(field);
      namedByHeader_.push_back(named);
      taken.push_back(false);
    } else if (named && !namedByHeader_[column]) {
      // A header's name wins over the name given to a table without one.
      names_[column] = name;
      namedByHeader_[column] = true;
    }
    taken[column] = true;
    places[i] = column;
  }
  places_.push_back(std::move(places));
  return places_.size() - 1;
}

bool MergedColumns::placesInOrder(std::size_t table) const {
  const std::vector<std::size_t>& places = places_[table];
  // A later table may have added columns, which turns an earlier true into false.
  if (places.size() != names_.size()) return false;
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i] != i) return false;
  return true;
}

void MergedColumns::place(std::size_t table, std::span<const std::string> fields,
                          std::vector<std::string>& out) const {
  // Clears what a reused out holds from the row before; a short row leaves its remaining columns
  // empty.
  out.assign(names_.size(), std::string());
  const std::vector<std::size_t>& places = places_[table];
  for (std::size_t i = 0; i < places.size() && i < fields.size(); ++i) out[places[i]] = fields[i];
}

void MergedColumns::place(std::size_t table, std::span<const std::string> fields,
                          std::vector<std::string_view>& out) const {
  out.assign(names_.size(), std::string_view());
  const std::vector<std::size_t>& places = places_[table];
  for (std::size_t i = 0; i < places.size() && i < fields.size(); ++i) out[places[i]] = fields[i];
}

}  // namespace qvxhost
