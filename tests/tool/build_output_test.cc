// `qvx build` and the files around it: the output is checked before any input
// is read, an input or a file that is not an index is never written over
// without --force, unreadable inputs are named with the system's reason, and
// the stored date is the newest modification date of the inputs by default.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "sample_data.h"
#include "tool_runner.h"

namespace qvxtest {
namespace {

// Checks what the tool does to the files around a build by comparing its exit status, its standard
// error and the folder's contents with what is expected. The table-driven tests list the folder
// with dir.entries() before a run and compare it afterwards, so a stray output or scratch file
// counts as a failure. Tests that write files do so in their own TempDir; the index at
// defaultIndexPath() is shared and only read. Cases that rest on permission bits are added only
// when this function returns false, because root passes such checks whatever the mode.
bool runningAsRoot() { return ::geteuid() == 0; }

TEST(BuildOutput, RefusalsLeaveTheExistingFileByteForByte) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kSampleCsv);
  writeFile(dir.file("notes.txt"), "not an index\n");
  ASSERT_EQ(::symlink((dir.file("in.csv")).c_str(), (dir.file("link.csv")).c_str()), 0);
  // A hard link is a second name for the same file, with no link to resolve, so comparing paths
  // cannot reveal it; the files themselves have to be compared.
  ASSERT_EQ(::link((dir.file("in.csv")).c_str(), (dir.file("hard.csv")).c_str()), 0);
  // No process holds the other end of this FIFO, so a plain blocking open would wait without end.
  // The tool has to learn what it is before opening it that way.
  ASSERT_EQ(::mkfifo((dir.file("fifo")).c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir.file("folder")).c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string output;
    std::string message;  // all of standard error
  };
  const std::string input = dir.file("in.csv");
  const std::string ownInput = ": it is the input " + input +
                               ", and writing would destroy its data; give --force to replace it\n";
  // Two openings are in use: "will not write over" for refusals that --force lifts, and "cannot
  // write" for those it does not. The loop below tells them apart by looking for "give --force" in
  // the message.
  const Case cases[] = {
      {"its own input", input, "qvx: will not write over " + input + ownInput},
      {"a link to its input", dir.file("link.csv"),
       "qvx: will not write over " + dir.file("link.csv") + ownInput},
      {"a hard link to its input", dir.file("hard.csv"),
       "qvx: will not write over " + dir.file("hard.csv") + ownInput},
      {"a file that is not an index", dir.file("notes.txt"),
       "qvx: will not write over " + dir.file("notes.txt") +
           ": it exists and is not an index file; give --force to replace it\n"},
      {"a FIFO", dir.file("fifo"),
       "qvx: cannot write " + dir.file("fifo") +
           ": it is a FIFO, and an index file can only take the place of a regular file\n"},
      {"a folder", dir.file("folder"),
       "qvx: cannot write " + dir.file("folder") + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, so that damage done by one case is not reported again under the
    // name of the next.
    const std::vector<std::string> before = dir.entries();
    const std::string content = readFile(input);
    const std::string notes = readFile(dir.file("notes.txt"));
    const ToolResult result = runTool({"build", input, c.output, "--date", kSampleDate});
    EXPECT_EQ(result.status, 2);
    // The whole of standard error is compared, so a progress line or a "read N rows" line before
    // the refusal fails the case too.
    EXPECT_EQ(result.err, c.message);
    // --force never helps where the reason is no file to protect but one that
    // cannot be replaced: the message offers it only where it would.
    if (c.message.find("give --force") == std::string::npos) {
      const ToolResult forced =
          runTool({"build", input, c.output, "--force", "--date", kSampleDate});
      EXPECT_EQ(forced.status, 2);
      EXPECT_EQ(forced.err, c.message);
    }
    EXPECT_EQ(readFile(input), content);
    EXPECT_EQ(readFile(dir.file("notes.txt")), notes);
    EXPECT_EQ(dir.entries(), before);
  }

  // --force writes over a file that is not an index, and over the input itself.
  for (const std::string& output : {dir.file("notes.txt"), input}) {
    SCOPED_TRACE(output);
    // The input has to come last in the list: this run turns in.csv into an index, and build
    // refuses an index as input.
    const ToolResult forced = runTool({"build", input, output, "--force", "--date", kSampleDate});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(runTool({"zip", "10001", "--index", output}).out, "NEW YORK, NY\n");
  }
  // An index is replaced without being asked.
  writeFile(dir.file("in.csv"), "zip,city,state\n10001,Other,NY\n");
  // notes.txt has been an index since the forced run above, so --force is not needed here. in.csv
  // had to become a table again first, and its new city tells the new index from the old one,
  // which answered NEW YORK.
  const ToolResult again = runTool({"build", input, dir.file("notes.txt"), "--date", kSampleDate});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(runTool({"zip", "10001", "--index", dir.file("notes.txt")}).out, "OTHER, NY\n");
}

TEST(BuildOutput, UnusableFilesAreUsageErrorsWithTheSystemsReason) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kSampleCsv);
  writeFile(dir.file("plain"), "x");
  writeFile(dir.file("zips.qvx"), readFile(defaultIndexPath()));
  ASSERT_EQ(::mkdir((dir.file("folder")).c_str(), 0700), 0);
  // args is what follows "build" on the command line: the inputs, then the output, then options.
  // With an empty message only the status and the folder are checked, as for the case without an
  // output.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // all of standard error
  };
  // A vector and not an array, because two more cases may be appended below. The two date cases
  // differ in kind: 2026-02-30 has the right form but February 2026 ends on the 28th, while
  // 2026/02/03 is a real day with the wrong separators.
  std::vector<Case> cases = {
      {"input missing",
       {dir.file("absent.csv"), dir.file("out.qvx")},
       "qvx: cannot read " + dir.file("absent.csv") + ": No such file or directory\n"},
      {"input is an index",
       {dir.file("zips.qvx"), dir.file("out.qvx")},
       "qvx: cannot read " + dir.file("zips.qvx") + ": this is an index file, not a table\n"},
      {"input is a folder",
       {dir.file("in.csv"), dir.file("folder"), dir.file("out.qvx")},
       "qvx: cannot read " + dir.file("folder") + ": Is a directory\n"},
      // The output's folder is checked before any input is opened: the
      // missing input is not even mentioned.
      {"output folder missing",
       {dir.file("absent.csv"), dir.file("no/such/out.qvx")},
       "qvx: cannot write " + dir.file("no/such/out.qvx") + ": the folder " + dir.file("no/such") +
           " cannot be used: No such file or directory\n"},
      {"output folder is a file",
       {dir.file("in.csv"), dir.file("plain/out.qvx")},
       "qvx: cannot write " + dir.file("plain/out.qvx") + ": " + dir.file("plain") +
           " is not a folder\n"},
      {"report is the input",
       {dir.file("in.csv"), dir.file("out.qvx"), "--report", dir.file("in.csv")},
       "qvx: cannot write the report " + dir.file("in.csv") + ": it is the input " +
           dir.file("in.csv") + "\n"},
      {"date that is no day",
       {dir.file("in.csv"), dir.file("out.qvx"), "--date", "2026-02-30"},
       "qvx: --date 2026-02-30 names no day of the calendar\n"},
      {"date in another form",
       {dir.file("in.csv"), dir.file("out.qvx"), "--date", "2026/02/03"},
       "qvx: --date 2026/02/03 is not of the form YYYY-MM-DD\n"},
      {"no output", {dir.file("in.csv")}, ""},
  };
  if (!runningAsRoot()) {
    // Mode 0500 lets the owner list and enter the folder but not create a file in it, so the
    // folder passes as existing and fails only as a place to write.
    ASSERT_EQ(::mkdir((dir.file("locked")).c_str(), 0500), 0);
    writeFile(dir.file("secret.csv"), kSampleCsv);
    // The mode is taken away only after the file is written. Its content is a good table, which
    // leaves the permission as the one reason to refuse it.
    ASSERT_EQ(::chmod((dir.file("secret.csv")).c_str(), 0), 0);
    cases.push_back({"output folder not writable",
                     {dir.file("in.csv"), dir.file("locked/out.qvx")},
                     "qvx: cannot write " + dir.file("locked/out.qvx") + ": the folder " +
                         dir.file("locked") + " is not writable: Permission denied\n"});
    cases.push_back({"input unreadable",
                     {dir.file("secret.csv"), dir.file("out.qvx")},
                     "qvx: cannot read " + dir.file("secret.csv") + ": Permission denied\n"});
  }
  // Listed after the locked folder and secret.csv are made, or their names would count as changes.
  // One listing serves all cases, since none of them may add or remove a file.
  const std::vector<std::string> before = dir.entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult result = runTool(args);
    EXPECT_EQ(result.status, 2) << result.err;
    if (!c.message.empty()) {
      EXPECT_EQ(result.err, c.message);
    }
    EXPECT_EQ(dir.entries(), before);
  }
}

// Sets the modification time of path to noon, local time, of a day.
void setModified(const std::string& path, int year, int month, int day) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 2019, 6, 1 is stored as 119, 5, 1.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  // A negative value makes mktime work out whether daylight saving time applies on that day. A
  // fixed 0 would move a summer noon by the daylight saving offset.
  local.tm_isdst = -1;
  // utimensat takes the access time first and the modification time second; both are set to the
  // same moment.
  const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
  // A failed ASSERT_EQ returns from this helper only, so the calling test is marked as failed but
  // runs on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(BuildOutput, TheDefaultDateIsTheNewestModificationDateOfTheInputs) {
  TempDir dir;
  writeFile(dir.file("a.csv"), "zip,city,state\n90210,Beverly Hills,CA\n");
  writeFile(dir.file("b.csv"), "zip,city,state\n10001,New York,NY\n");
  // The times are set after both files are written, since a later write would bring them back to
  // the present. The newest file comes first on the command line, so taking the date of the last
  // input would give 2017-01-31 and fail.
  setModified(dir.file("a.csv"), 2019, 6, 1);
  setModified(dir.file("b.csv"), 2017, 1, 31);
  const ToolResult built =
      runTool({"build", dir.file("a.csv"), dir.file("b.csv"), dir.file("out.qvx")});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.err.find("data date 2019-06-01 (the newest modification date of the input; "
                           "--date sets another)\n"),
            std::string::npos)
      << built.err;
  EXPECT_NE(
      runTool({"info", "--index", dir.file("out.qvx")}).out.find("data date       2019-06-01\n"),
      std::string::npos);

  // 2001-09-30 is older than the input's own date, so this passes only if --date replaces the
  // default, not if the later of the two wins.
  ASSERT_EQ(
      runTool({"build", dir.file("a.csv"), dir.file("dated.qvx"), "--date", "2001-09-30"}).status,
      0);
  EXPECT_NE(runTool({"info", "--index", dir.file("dated.qvx")}).out.find("2001-09-30"),
            std::string::npos);
  // The help says where the default comes from.
  EXPECT_NE(runTool({"build", "--help"}).out.find("the newest modification date of the input"),
            std::string::npos);
}

TEST(BuildOutput, TheDefaultIndexCarriesTheDateOfTheBundledData) {
  const ToolResult info = runTool({"info", "--index", defaultIndexPath()});
  // The std::string around the label makes the + signs join strings; two character literals cannot
  // be added. The newline at the end rules out a longer value that merely starts with the date.
  EXPECT_NE(info.out.find(std::string("data date       ") + QVX_BUNDLED_DATA_DATE + "\n"),
            std::string::npos)
      << info.out;
}

TEST(BuildOutput, QuietSaysNothingButErrors) {
  TempDir dir;
  writeFile(dir.file("in.csv"), kSampleCsv);
  const ToolResult built = runTool({"build", dir.file("in.csv"), dir.file("out.qvx"), "--quiet"});
  EXPECT_EQ(built.status, 0);
  EXPECT_EQ(built.out, "");
  EXPECT_EQ(built.err, "");
  writeFile(dir.file("in.csv"), "zip,city,state\n1,A,CA\n");
  // out.qvx is already an index from the run above and may be replaced, so the refusal comes from
  // the data alone: status 1, where the unusable files above give 2.
  const ToolResult refused = runTool({"build", dir.file("in.csv"), dir.file("out.qvx"), "-q"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(dir.file("in.csv:2: ZIP code '1' is not five digits\n")),
            std::string::npos)
      << refused.err;
  // The line that counts the rows read is progress as well, and stays out even when the build
  // fails.
  EXPECT_EQ(refused.err.find("read 1 row"), std::string::npos);
}

}  // namespace
}  // namespace qvxtest
