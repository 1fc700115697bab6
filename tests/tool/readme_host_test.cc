// The host program shown in README.md, compiled from the README itself
// against the public header and the shared library, and run on the default
// index: it must agree with the tool.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qvxtest {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ReadmeHost, WalksTheZipCodesOfACity) {
  const ToolResult host =
      runProgram(QVX_README_HOST_PATH, {defaultIndexPath(), "Beverly Hills", "CA"});
  ASSERT_EQ(host.status, 0) << host.err;
  const std::vector<std::string> lines = linesOf(host.out);
  ASSERT_FALSE(lines.empty());
  const ToolResult tool = runTool({"city", "Beverly Hills", "CA"});
  ASSERT_EQ(tool.status, 0) << tool.err;
  const std::vector<std::string> zips = linesOf(tool.out);
  EXPECT_EQ(lines.front(), std::to_string(zips.size()) + " ZIP codes");
  // Both sort what the library hands out in its stored order.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), zips);
  EXPECT_NE(host.out.find("90210\n"), std::string::npos);
}

TEST(ReadmeHost, ReportsWhatFails) {
  const ToolResult missing = runProgram(QVX_README_HOST_PATH, {"/nonexistent.qvx", "A", "CA"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("the file cannot be found, read or written"), std::string::npos)
      << missing.err;
  const ToolResult notFound =
      runProgram(QVX_README_HOST_PATH, {defaultIndexPath(), "Nowhere At All", "CA"});
  EXPECT_EQ(notFound.status, 1);
  EXPECT_NE(notFound.err.find("no ZIP codes found for the city"), std::string::npos)
      << notFound.err;
}

}  // namespace
}  // namespace qvxtest
