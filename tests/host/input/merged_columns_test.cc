// One set of output columns for several tables, each mapped on its own.
#include "host/input/merged_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvxhost {
namespace {

ColumnMap mapOf(const std::vector<std::string>& header) {
  MappingResult mapped = mapColumns(header, ',', {});
  EXPECT_TRUE(mapped.map) << mapped.error;
  return *mapped.map;
}

TEST(MergedColumns, EachTableLandsUnderTheSameNames) {
  MergedColumns merged;
  const std::vector<std::string> a = {"id", "Zip Code", "City", "ST"};
  const std::vector<std::string> b = {"state", "city", "ID", "zip", "note"};
  EXPECT_EQ(merged.addTable(a, mapOf(a), a.size()), 0u);
  EXPECT_EQ(merged.addTable(b, mapOf(b), b.size()), 1u);
  EXPECT_EQ(merged.names(), (std::vector<std::string>{"id", "Zip Code", "City", "ST", "note"}));
  EXPECT_TRUE(merged.hasHeader());
  std::vector<std::string> out;
  merged.place(1, std::vector<std::string>{"MA", "Allston", "7", "02134", "n"}, out);
  EXPECT_EQ(out, (std::vector<std::string>{"7", "02134", "Allston", "MA", "n"}));
  // A row of the first table: no note, an empty text under it.
  merged.place(0, std::vector<std::string>{"1", "90210", "Beverly Hills", "CA"}, out);
  EXPECT_EQ(out, (std::vector<std::string>{"1", "90210", "Beverly Hills", "CA", ""}));
  // The views say the same without copying; neither table stands in order.
  std::vector<std::string_view> views;
  const std::vector<std::string> row = {"MA", "Allston", "7", "02134", "n"};
  merged.place(1, row, views);
  EXPECT_EQ(views, (std::vector<std::string_view>{"7", "02134", "Allston", "MA", "n"}));
  EXPECT_EQ(views[0].data(), row[2].data());
  EXPECT_FALSE(merged.placesInOrder(0));  // the second table added a column
  EXPECT_FALSE(merged.placesInOrder(1));
}

TEST(MergedColumns, OneTableStandsInOrder) {
  MergedColumns merged;
  const std::vector<std::string> a = {"id", "zip", "city", "state"};
  merged.addTable(a, mapOf(a), a.size());
  EXPECT_TRUE(merged.placesInOrder(0));
}

TEST(MergedColumns, TablesWithoutHeaderAndTwoColumnsOfOneName) {
  MergedColumns merged;
  ColumnMap byNumber;
  byNumber.position[kZip] = 2;
  byNumber.position[kCity] = 1;
  byNumber.position[kState] = 3;
  byNumber.firstRowIsHeader = false;
  merged.addTable({}, byNumber, 4);
  EXPECT_FALSE(merged.hasHeader());
  EXPECT_EQ(merged.names(), (std::vector<std::string>{"column_1", "city", "zip", "state"}));
  EXPECT_EQ(merged.placesOf(0), (std::vector<std::size_t>{0, 1, 2, 3}));
  // Two "x" columns of one table stay two columns.
  const std::vector<std::string> twice = {"x", "zip", "city", "state", "x"};
  merged.addTable(twice, mapOf(twice), twice.size());
  EXPECT_EQ(merged.names(),
            (std::vector<std::string>{"column_1", "city", "zip", "state", "x", "x"}));
  EXPECT_TRUE(merged.hasHeader());
}

}  // namespace
}  // namespace qvxhost
