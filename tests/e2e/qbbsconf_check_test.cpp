// `qbbsconf check`: a document read and checked as import reads it, from a
// file or a stream, and nothing written anywhere.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/program_test.h"
#include "tests/e2e/qbbsconf_fixture.h"
#include "tests/support/sanitizers.h"

namespace qbbs::test {
namespace {

namespace fs = std::filesystem;

// A shell command that runs qbbsconf ($0) with the document file $1 on
// standard input: from the file itself, or through a pipe.
constexpr const char* RedirectedCheck = "exec \"$0\" check - < \"$1\"";
constexpr const char* PipedCheck = "cat \"$1\" | \"$0\" check -";

// An event in use, as the README shows it, with `members` put in.
std::string Event(int number, const std::string& members = "\"errorLevel\": 50") {
  return R"({"number": )" + std::to_string(number) + R"(, "status": "Enabled", "time": 45, )" + members +
         R"(, "days": ["Monday", "Friday"], "forced": false})";
}

// A document of `events`, the events file holding `recordCount` records.
std::string EventsDocument(const std::vector<std::string>& events, int recordCount = 30) {
  std::string list;
  for (const std::string& event : events) list += (list.empty() ? "" : ", ") + event;
  return R"({"format": "qbbsconf 2", "events": [)" + list + R"(], "recordCounts": {"events": )" +
         std::to_string(recordCount) + "}}\n";
}

class QbbsconfCheckTest : public QbbsconfFixture {
 protected:
  void SetUp() override {
    PutDemoBoard(Board());
    demo_ = Qbbsconf({"export", Board().string()}).output;
    ASSERT_FALSE(demo_.empty());
  }

  // Runs check on `file` each way a document reaches it: by its name
  // (read where it is mapped) and, where a shell is, on standard input
  // from the file and through a pipe.
  std::vector<std::pair<std::string, RunResult>> CheckEachWay(const fs::path& file) {
    std::vector<std::pair<std::string, RunResult>> runs;
    runs.emplace_back("named", Qbbsconf({"check", file.string()}));
#ifndef _WIN32
    runs.emplace_back("on standard input", Qbbsconf({file.string()}, {.wrapper = {"/bin/sh", "-c", RedirectedCheck}}));
    runs.emplace_back("through a pipe", Qbbsconf({file.string()}, {.wrapper = {"/bin/sh", "-c", PipedCheck}}));
#endif
    return runs;
  }

  std::string demo_;
};

TEST_F(QbbsconfCheckTest, ADocumentThatWouldImportIsStatusZeroAndNothingIsShown) {
  const std::pair<const char*, std::string> documents[] = {
      {"the demo board", demo_},
      {"one event", EventsDocument({Event(2)})},
      {"a first-format document", R"({"format": "qbbsconf 1", "events": []})"},
  };
  for (const auto& [what, text] : documents) {
    const fs::path file = DocumentFile(text);
    for (const auto& [how, r] : CheckEachWay(file)) {
      SCOPED_TRACE(std::string(what) + ", " + how);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.output, "");
      EXPECT_EQ(r.errors, "");
    }
    const fs::path target = NewFolder(std::string("target of ") + what);
    EXPECT_EQ(Qbbsconf({"import", file.string(), target.string()}).status, 0) << what << ": import takes it too";
  }
}

// Every problem, each with its place, status 2: the same lines as import
// gives, which writes nothing either.
TEST_F(QbbsconfCheckTest, EveryProblemIsNamedWithItsPlaceAsImportNamesIt) {
  std::string misspelt = demo_;
  ASSERT_NE(misspelt.find("\"comPort\""), std::string::npos);
  misspelt.replace(misspelt.find("\"comPort\""), 9, "\"comport\"");
  std::string misspeltMember = EventsDocument({Event(2)});
  misspeltMember.insert(1, "\"fromat\": 1, ");
  std::string longName = demo_;
  const std::string name = "\"areaName\": \"Netmail\"";
  ASSERT_NE(longName.find(name), std::string::npos);
  longName.replace(longName.find(name), name.size(), "\"areaName\": \"" + std::string(41, 'N') + "\"");

  // Each line after "qbbsconf: " and the document's name.
  struct ProblemCase {
    const char* what;
    std::string document;
    std::vector<std::string> lines;  // the whole text, or with `begins`, how its one line begins
    bool begins = false;
  };
  const ProblemCase cases[] = {
      {"a text too long", longName, {": message area 1, areaName: 41 characters, at most 40"}},
      {"a value out of range",
       EventsDocument({Event(2, "\"errorLevel\": 256")}),
       {": event 2, errorLevel: 256, at most 255"}},
      {"two problems, in the order of the document",
       EventsDocument({Event(31), Event(2, "\"errorLevel\": 256")}),
       {": events, entry 1, number: 31, at most 30", ": event 2, errorLevel: 256, at most 255"}},
      {"a record past the record count",
       EventsDocument({Event(2)}, 1),
       {": event 2: past the file's last record; recordCounts, events gives 1"}},
      {"a member given twice",
       EventsDocument({Event(2, "\"errorLevel\": 50, \"errorLevel\": 51")}),
       {": event 2, errorLevel: given twice"}},
      // A member that no one asks for, near one not given, is taken for it;
      // the names are those of its own object.
      {"a field misspelt",
       misspelt,
       {": system configuration, comPort: missing",
        ": system configuration, comport: no such field; did you mean comPort?"}},
      {"a field of a record misspelt",
       EventsDocument({Event(2, "\"errorLevl\": 50")}),
       {": event 2, errorLevel: missing", ": event 2, errorLevl: no such field; did you mean errorLevel?"}},
      {"a member of the document misspelt",
       misspeltMember,
       {": document, fromat: no such field; did you mean format?"}},
      {"a field far from any",
       EventsDocument({Event(2, "\"errorLevel\": 50, \"colour\": 1")}),
       {": event 2, colour: no such field"}},
      {"no JSON", "{\"format\": \"qbbsconf 2\",\n \"events\": [1e400]}", {":2:13: not a JSON document: "}, true},
      {"a document cut short", "{\"format\": \"qbbsconf 2\",\n \"events\": [", {":2:13: the document ends early"}},
      {"a document cut within a text",
       "{\"format\": \"qbbsconf 2\",\n \"events\": [], \"recordCo",
       {":2:25: the document ends early, inside a text"}},
  };
  for (const ProblemCase& c : cases) {
    const fs::path file = DocumentFile(c.document);
    const fs::path target = NewFolder("target");
    const RunResult imported = Qbbsconf({"import", file.string(), target.string()});
    EXPECT_TRUE(Listing(target).empty());
    for (const auto& [how, r] : CheckEachWay(file)) {
      SCOPED_TRACE(std::string(c.what) + ", " + how);
      // A document read from standard input is named as that.
      const std::string name = how == "named" ? file.string() : "standard input";
      std::string errors;
      for (const std::string& line : c.lines) errors += "qbbsconf: " + name + line + (c.begins ? "" : "\n");
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.output, "");
      if (c.begins) {
        EXPECT_TRUE(r.errors.starts_with(errors)) << r.errors;
        EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
      } else {
        EXPECT_EQ(r.errors, errors);
      }
      if (how == "named") {
        EXPECT_EQ(r.errors, imported.errors) << "import says the same";
      }
      EXPECT_EQ(r.status, imported.status);
    }
  }
}

TEST_F(QbbsconfCheckTest, ADocumentThatCannotBeReadIsStatusOneWithTheReason) {
  const fs::path missing = Work() / "none.json";
  const RunResult r = Qbbsconf({"check", missing.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.errors, "qbbsconf: " + missing.string() + ": cannot be read (" + std::strerror(ENOENT) + ")\n");
}

#ifndef _WIN32
// The system calls of qbbsconf, as strace shows them for it and the
// processes around it, that change a file or a folder, take a lock or write
// to a descriptor other than standard error; its writes to standard error
// are counted apart.
struct Changes {
  std::vector<std::string> calls;
  int errorWrites = 0;
};

Changes ChangesIn(const std::string& trace) {
  const std::vector<std::string> changing = {
      "rename", "renameat", "renameat2", "unlink",    "unlinkat",  "rmdir",     "mkdir",    "mkdirat",
      "link",   "linkat",   "symlink",   "symlinkat", "chmod",     "fchmod",    "fchmodat", "fchmodat2",
      "chown",  "fchown",   "lchown",    "fchownat",  "truncate",  "ftruncate", "fsync",    "fdatasync",
      "flock",  "utime",    "utimes",    "utimensat", "futimesat", "mknod",     "mknodat"};
  Changes changes;
  std::set<std::string> qbbsconf;  // the processes that run it
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    // "PID call(arguments) = result", the PID padded with spaces; signals
    // and exits have no call.
    const std::size_t digits = std::min(line.find_first_not_of("0123456789"), line.size());
    const std::string pid = line.substr(0, digits);
    const std::string call = line.substr(std::min(line.find_first_not_of(' ', digits), line.size()));
    const std::string name = call.substr(0, call.find('('));
    if (name == "execve" && call.find("/qbbsconf\", [") != std::string::npos) qbbsconf.insert(pid);
    if (!qbbsconf.contains(pid)) continue;
    const bool opens = name == "open" || name == "openat" || name == "openat2" || name == "creat";
    if (opens) {
      if (call.find("O_WRONLY") != std::string::npos || call.find("O_RDWR") != std::string::npos ||
          call.find("O_CREAT") != std::string::npos || name == "creat") {
        changes.calls.push_back(call);
      }
    } else if (name.starts_with("write") || name.starts_with("pwrite")) {
      if (call.starts_with(name + "(2,")) {
        ++changes.errorWrites;
      } else {
        changes.calls.push_back(call);
      }
    } else if (name == "fcntl") {
      if (call.find("LK") != std::string::npos) changes.calls.push_back(call);
    } else if (std::find(changing.begin(), changing.end(), name) != changing.end()) {
      changes.calls.push_back(call);
    }
  }
  return changes;
}

// check opens nothing for writing, changes no file or folder, takes no
// lock and writes nothing but its problems; import, traced the same way,
// shows that the trace sees what writing a board takes.
TEST_F(QbbsconfCheckTest, NothingIsWrittenAndNoLockIsTaken) {
#ifdef QBBS_UNDER_ASAN
  GTEST_SKIP() << "the sanitizers make system calls of their own";
#endif
  const std::string strace = FindTool("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: the system calls cannot be seen";
  const fs::path good = DocumentFile(demo_, "good.json");
  const fs::path bad = DocumentFile(EventsDocument({Event(2, "\"errorLevel\": 256")}), "bad.json");
  const fs::path log = NewFolder("trace") / "log";
  const std::vector<std::string> traced = {strace,
                                           "-f",
                                           "-o",
                                           log.string(),
                                           "-e",
                                           "trace=%file,write,writev,pwrite64,pwritev,pwritev2,fcntl,flock,"
                                           "ftruncate,fsync,fdatasync,fchmod,fchown"};
  auto withShell = [&](const char* command) {
    std::vector<std::string> wrapper = traced;
    wrapper.insert(wrapper.end(), {"/bin/sh", "-c", command});
    return wrapper;
  };
  struct TraceCase {
    const char* what;
    std::vector<std::string> wrapper;
    std::vector<std::string> arguments;
    int status;
  };
  const TraceCase cases[] = {
      {"a document named", traced, {"check", good.string()}, 0},
      {"a document on standard input", withShell(RedirectedCheck), {good.string()}, 0},
      {"a document with a problem", traced, {"check", bad.string()}, 2},
      {"a document with a problem, through a pipe", withShell(PipedCheck), {bad.string()}, 2},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = Qbbsconf(c.arguments, {.wrapper = c.wrapper});
    EXPECT_EQ(r.status, c.status) << r.errors;
    const Changes changes = ChangesIn(ReadBytes(log));
    EXPECT_TRUE(changes.calls.empty()) << changes.calls.front();
    EXPECT_EQ(changes.errorWrites > 0, c.status != 0);
  }
  const fs::path target = NewFolder("target");
  const RunResult r = Qbbsconf({"import", good.string(), target.string()}, {.wrapper = traced});
  EXPECT_EQ(r.status, 0) << r.errors;
  const std::string importTrace = ReadBytes(log);
  const Changes changes = ChangesIn(importTrace);
  EXPECT_GE(changes.calls.size(), 9u) << "four files created, synced and renamed, the folder locked:\n" << importTrace;
}
#endif

}  // namespace
}  // namespace qbbs::test
