// The fatal ends as the README's table and the manual page's EXIT STATUS
// list them: the same numbers with the same messages in both, each the
// program's own message, and every number the program can end with there.

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/error_numbers.h"
#include "tests/support/test_support.h"
#include "text/fatal_messages.h"

namespace morvenda::testing {
namespace {

using StatusTable = std::map<int, std::string>;

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The rows "| N | message | cause | what to do |" of the table under the
// README's heading of the fatal ends.
StatusTable ReadmeTable(const std::string& readme) {
  StatusTable table;
  std::istringstream in(readme.substr(readme.find("## When a run ends with an error")));
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.rfind("| N | message |", 0) == 0) {
      inTable = true;
    } else if (inTable && line.rfind("|---", 0) != 0) {
      if (line.rfind("|", 0) != 0) break;
      const std::size_t second = line.find('|', 1);
      const std::size_t third = line.find('|', second + 1);
      table[std::stoi(line.substr(1, second - 1))] =
          Trimmed(line.substr(second + 1, third - second - 1));
    }
  }
  return table;
}

// The tagged paragraphs ".TP", ".B N", message of the page's EXIT STATUS.
StatusTable ManPageTable(const std::string& page) {
  StatusTable table;
  const std::size_t start = page.find(".SH EXIT STATUS\n");
  std::istringstream in(page.substr(start, page.find("\n.SH ", start + 1) - start));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(".TP", 0) != 0) continue;
    std::string number;
    std::string message;
    std::getline(in, number);
    std::getline(in, message);
    EXPECT_EQ(number.rfind(".B ", 0), 0u) << number;
    table[std::stoi(number.substr(3))] = message;
  }
  return table;
}

TEST(ExitStatusDocs, ReadmeAndManPageListTheSameNumbersAndMessages) {
  const StatusTable readme = ReadmeTable(ReadFileBytes(MORVENDA_README));
  ASSERT_GE(readme.size(), 13u);
  EXPECT_EQ(ManPageTable(ReadFileBytes(MORVENDA_MAN_PAGE)), readme);
}

TEST(ExitStatusDocs, EveryMessageIsTheProgramsAndEveryNumberIsListed) {
  const StatusTable readme = ReadmeTable(ReadFileBytes(MORVENDA_README));
  for (const auto& [number, message] : readme) {
    if (number == fatal_error::kConsoleEvent) continue;
    EXPECT_EQ(message, FatalMessageText(number)) << number;
  }
  // The console event's message, with each of the three events in its place.
  const std::string_view form = FatalMessageText(fatal_error::kConsoleEvent);
  const std::size_t at = form.find("%s");
  ASSERT_NE(at, std::string_view::npos);
  const std::string before(form.substr(0, at));
  const std::string after(form.substr(at + 2));
  ASSERT_EQ(readme.count(fatal_error::kConsoleEvent), 1u);
  EXPECT_EQ(
      readme.at(fatal_error::kConsoleEvent),
      before + "control-C" + after + " (control-BREAK" + after + ", window-CLOSE" + after + ")");
  // A record layout the program cannot parse is a fault of its own code,
  // which no case file or console answer can bring about.
  for (const FatalMessage& fatal : kFatalMessages) {
    if (fatal.number == io_error::kBadLayout) continue;
    EXPECT_EQ(readme.count(fatal.number), 1u) << fatal.number << " " << fatal.text;
  }
}

}  // namespace
}  // namespace morvenda::testing
