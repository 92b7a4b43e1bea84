#include <gtest/gtest.h>

#include "event_file.h"
#include "program_test.h"

namespace qbbs::test {
namespace {

using build::EventFields;

class EvntdumpTest : public ProgramTest {};

TEST_F(EvntdumpTest, Smoke) {
  Put(Work() / "QUICKCFG.DAT", std::vector<std::uint8_t>(2084));
  Put(Work() / "EVENTCFG.DAT", build::EventFileBytes(std::vector<EventFields>(30)));
  RunResult r = Run("evntdump", {.output = Output::Terminal});
  EXPECT_EQ(r.status, 0);
  std::cerr << r.display.size() << " [" << r.errors << "]\n";
  RunResult f = Run("evntdump", {.output = Output::File});
  EXPECT_EQ(f.status, 0);
  std::cerr << f.display.size() << " " << f.output.size() << " [" << f.errors << "]\n";
  RunResult n = Run("evntdump", {.output = Output::File, .withTerminal = false});
  std::cerr << n.display.size() << " " << n.output.size() << " [" << n.errors.size() << "]\n";
  RunResult c = Run("evntdump", {.output = Output::Closed});
  std::cerr << c.status << " " << c.display.size() << " [" << c.errors << "]\n";
}

}  // namespace
}  // namespace qbbs::test
