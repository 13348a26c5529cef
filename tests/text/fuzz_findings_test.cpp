// Regression cases of what fuzzing the text-record layer found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/test_hooks.h"
#include "text/text_records.h"

namespace morvenda {
namespace {

struct Ended {
  int number;
};

void Throw(int number, std::string_view) { throw Ended{number}; }

int LayoutEnd(const std::string& layout) {
  SetFatalEndHandler(Throw);
  const std::vector<RecordItem> items = {1.5, 2.5};
  int number = 0;
  try {
    FormatRecord(RecordLayout::Parse(layout), items);
  } catch (const Ended& ended) {
    number = ended.number;
  }
  SetFatalEndHandler(nullptr);
  return number;
}

// A layout number of ten digits overflowed the int it was gathered in.
TEST(FuzzFindings, LayoutNumbersOfMoreThanFiveDigitsAreALayoutError) {
  EXPECT_EQ(LayoutEnd("(E999999999993)"), 62);
  EXPECT_EQ(LayoutEnd("(F18.99999999999)"), 62);
  EXPECT_EQ(LayoutEnd("(2147483648F8.3)"), 62);
  EXPECT_EQ(LayoutEnd("(F123456.3)"), 62);
  // five digits are still a layout
  EXPECT_EQ(LayoutEnd("(F12345.3)"), 0);
  EXPECT_EQ(FormatRecord("(00008F8.3)", std::vector<RecordItem>{1.5}),
            std::vector<std::string>{"   1.500"});
}

// An exponent field of one digit, for a value the fast digit path leaves to
// the general conversion, copied its remaining digits from an empty view
// without a pointer.
TEST(FuzzFindings, ExponentFieldsOfOneDigit) {
  EXPECT_EQ(FormatRecord("(4E8.1)", std::vector<RecordItem>{5.0, -0.27, 0.0, 1e-200}),
            std::vector<std::string>{" 0.5E+01-0.3E+00 0.0E+00 0.1-199"});
  EXPECT_EQ(FormatRecord("(SP,2E7.1)", std::vector<RecordItem>{1.7e300, -7.25e-30}),
            std::vector<std::string>{"+.2+301-.7E-29"});
}

}  // namespace
}  // namespace morvenda
