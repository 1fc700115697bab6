// Which index a lookup reads: --index, else QVX_INDEX, else the default index
// beside the executable (build tree) or in ../share/qvx (installed tree).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sample_data.h"
#include "tool_runner.h"

namespace qvxtest {
namespace {

namespace fs = std::filesystem;

// An index in which 90210 is not Beverly Hills, to tell it from the default one.
std::string buildOtherIndex(const TempDir& dir) {
  writeFile(dir.file("other.csv"), "zip,city,state\n90210,Elsewhere,NV\n");
  const std::string index = dir.file("other.qvx");
  const ToolResult built = runTool({"build", dir.file("other.csv"), index, "--date", kSampleDate});
  EXPECT_EQ(built.status, 0) << built.err;
  return index;
}

TEST(IndexLocation, DefaultIndexAnswersWithoutBeingNamed) {
  const ToolResult result = runTool({"zip", "90210"}, {{"QVX_INDEX", std::nullopt}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "BEVERLY HILLS, CA\n");
  const ToolResult info = runTool({"info"});
  EXPECT_NE(info.out.find(defaultIndexPath()), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("zip table       42745 records"), std::string::npos) << info.out;
}

TEST(IndexLocation, OptionBeatsEnvironmentBeatsDefault) {
  TempDir dir;
  const std::string other = buildOtherIndex(dir);
  EXPECT_EQ(runTool({"zip", "90210"}, {{"QVX_INDEX", other}}).out, "ELSEWHERE, NV\n");
  // An empty variable counts as unset.
  EXPECT_EQ(runTool({"zip", "90210"}, {{"QVX_INDEX", ""}}).out, "BEVERLY HILLS, CA\n");
  EXPECT_EQ(runTool({"zip", "90210", "--index", defaultIndexPath()}, {{"QVX_INDEX", other}}).out,
            "BEVERLY HILLS, CA\n");
  // --index may also stand before the command.
  EXPECT_EQ(runTool({"--index", other, "zip", "90210"}).out, "ELSEWHERE, NV\n");
}

TEST(IndexLocation, InstalledLayoutFindsTheSharedIndexAndNotTheWorkingDirectory) {
  TempDir prefix;
  fs::create_directories(prefix.file("bin"));
  fs::create_directories(prefix.file("share/qvx"));
  const std::string tool = prefix.file("bin/qvx");
  fs::copy_file(toolPath(), tool);

  // No index anywhere: the message says how to name one and where it looked.
  const ToolResult missing = runProgram(tool, {"zip", "90210"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no index file: give --index PATH or set QVX_INDEX"),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find(prefix.file("share/qvx/us-zipcodes.qvx")), std::string::npos)
      << missing.err;

  fs::copy_file(defaultIndexPath(), prefix.file("share/qvx/us-zipcodes.qvx"));
  const ToolResult found = runProgram(tool, {"zip", "90210"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "BEVERLY HILLS, CA\n");
}

}  // namespace
}  // namespace qvxtest
