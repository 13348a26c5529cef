#include "text/free_form_reader.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/error_numbers.h"
#include "text/layer.h"

namespace morvenda {
namespace {

// Reading is a walk through the lines of a source, one character at a time:
// nothing of a line is kept beyond what the read takes from it, so a line of
// any length costs time in proportion to it and no memory.

constexpr int kLineEnd = TextUnit::kLineEnd;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Starts the next line of the source: the rest of the current one is passed
// over. At the end of the input the read ends with the end-of-file error.
void BeginLine(TextUnit& source) {
  if (!source.BeginLine()) FatalOnUnit(io_error::kEndOfFile, source);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsValue(char c) { return IsBlank(c) || c == ',' || c == '/'; }

// A value of a free-form read. The first kKeptChars characters are kept as
// written; a longer value (a number with millions of digits, say) is taken
// apart as it goes by into what a real or an integer can hold: its sign, its
// first significant digits, whether any digit after them is not zero, and
// its decimal exponent.
constexpr std::size_t kKeptChars = 4096;
constexpr std::size_t kKeptDigits = 800;  // more than any double needs to round right
constexpr std::int64_t kExponentLimit = 1000000000;

class Value {
 public:
  bool quoted = false;

  void Add(char c) {
    if (kept_.size() < kKeptChars) kept_ += c;
    ++length_;
    Scan(c);
  }
  bool Long() const { return length_ > kKeptChars; }
  // The value as written: whole unless Long().
  const std::string& Kept() const { return kept_; }

  // Whether it is a well-formed real: an optional sign, digits with an
  // optional point (at least one digit), an optional exponent with E or D
  // and at least one digit. An integer: an optional sign and digits.
  bool WellFormedReal() const {
    return state_ == State::kIntegerDigits || state_ == State::kFractionDigits ||
           (state_ == State::kPoint && sawDigit_) || state_ == State::kExponentDigits;
  }
  bool WellFormedInteger() const { return state_ == State::kIntegerDigits; }
  // For a long value: the same number written short, for the conversion.
  std::string ShortReal() const {
    std::string text = negative_ ? "-" : "";
    if (digits_.empty()) return text + "0";
    text += "0.";
    text += digits_;
    if (sticky_) text += '1';
    const std::int64_t scale = integerDigits_ > 0 ? integerDigits_ : -zerosAfterPoint_;
    const std::int64_t exponent = scale + (exponentNegative_ ? -exponent_ : exponent_);
    return text + "e" + std::to_string(exponent);
  }
  // The integer's sign and significant digits; more than 19 of them cannot
  // be converted.
  std::string ShortInteger() const {
    if (sticky_ || digits_.size() > 19) return {};
    return (negative_ ? "-" : "") + (digits_.empty() ? std::string("0") : digits_);
  }

 private:
  enum class State {
    kStart,
    kSign,
    kIntegerDigits,
    kPoint,
    kFractionDigits,
    kExponentMark,
    kExponentSign,
    kExponentDigits,
    kBad
  };

  void Digit(char c, bool fraction) {
    sawDigit_ = true;
    if (digits_.empty() && c == '0') {
      if (fraction) zerosAfterPoint_ = std::min(zerosAfterPoint_ + 1, kExponentLimit);
      return;
    }
    if (!fraction) integerDigits_ = std::min(integerDigits_ + 1, kExponentLimit);
    if (digits_.size() < kKeptDigits) {
      digits_ += c;
    } else if (c != '0') {
      sticky_ = true;
    }
  }

  void Scan(char c) {
    switch (state_) {
      case State::kStart:
        if (c == '+' || c == '-') {
          negative_ = c == '-';
          state_ = State::kSign;
          return;
        }
        [[fallthrough]];
      case State::kSign:
        if (IsDigit(c)) {
          Digit(c, false);
          state_ = State::kIntegerDigits;
        } else if (c == '.') {
          state_ = State::kPoint;
        } else {
          state_ = State::kBad;
        }
        return;
      case State::kIntegerDigits:
        if (IsDigit(c)) return Digit(c, false);
        if (c == '.') {
          state_ = State::kPoint;
          return;
        }
        return Mark(c);
      case State::kPoint:
      case State::kFractionDigits:
        if (IsDigit(c)) {
          Digit(c, true);
          state_ = State::kFractionDigits;
          return;
        }
        if (!sawDigit_) {
          state_ = State::kBad;
          return;
        }
        return Mark(c);
      case State::kExponentMark:
        if (c == '+' || c == '-') {
          exponentNegative_ = c == '-';
          state_ = State::kExponentSign;
          return;
        }
        [[fallthrough]];
      case State::kExponentSign:
      case State::kExponentDigits:
        if (!IsDigit(c)) {
          state_ = State::kBad;
          return;
        }
        exponent_ = std::min(exponent_ * 10 + (c - '0'), kExponentLimit);
        state_ = State::kExponentDigits;
        return;
      case State::kBad:
        return;
    }
  }

  void Mark(char c) {
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      state_ = State::kExponentMark;
    } else {
      state_ = State::kBad;
    }
  }

  std::string kept_;
  std::size_t length_ = 0;
  State state_ = State::kStart;
  bool sawDigit_ = false;
  bool negative_ = false;
  std::string digits_;                // significant digits, the first kKeptDigits of them
  bool sticky_ = false;               // a digit that is not zero after those
  std::int64_t integerDigits_ = 0;    // significant digits before the point
  std::int64_t zerosAfterPoint_ = 0;  // zeros after the point before the first significant digit
  std::int64_t exponent_ = 0;
  bool exponentNegative_ = false;
};

// A real as strtod converts it, without the traps: a value beyond the
// doubles is an input error of its own, not a floating-point fault of the run.
void ConvertReal(std::string number, double& real, const TextUnit& source) {
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  fenv_t environment;
  // Neither can fail: the environment is saved and its traps masked, then
  // the same saved environment is put back.
  (void)feholdexcept(&environment);
  errno = 0;
  const double converted = std::strtod(number.c_str(), nullptr);
  const bool overflow = errno == ERANGE && std::isinf(converted);
  feclearexcept(FE_ALL_EXCEPT);
  (void)fesetenv(&environment);
  if (overflow) FatalOnUnit(io_error::kConversionError, source);
  real = converted;
}

void ConvertInteger(const std::string& text, std::int32_t& integer, const TextUnit& source) {
  errno = 0;
  const long long converted = text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
  if (text.empty() || errno == ERANGE || converted < INT32_MIN || converted > INT32_MAX) {
    FatalOnUnit(io_error::kConversionError, source);
  }
  integer = static_cast<std::int32_t>(converted);
}

void Assign(const ReadTarget& target, const Value& value, const TextUnit& source) {
  if (std::string* text = target.text()) {
    std::string cut = value.Kept().substr(0, static_cast<std::size_t>(target.width()));
    cut.resize(static_cast<std::size_t>(target.width()), ' ');
    *text = cut;
    return;
  }
  if (value.quoted) FatalOnUnit(io_error::kSyntaxError, source);
  if (double* real = target.real()) {
    if (!value.WellFormedReal()) FatalOnUnit(io_error::kSyntaxError, source);
    return ConvertReal(value.Long() ? value.ShortReal() : value.Kept(), *real, source);
  }
  if (std::int32_t* integer = target.integer()) {
    if (!value.WellFormedInteger()) FatalOnUnit(io_error::kSyntaxError, source);
    ConvertInteger(value.Long() ? value.ShortInteger() : value.Kept(), *integer, source);
  }
}

}  // namespace

void ReadFreeForm(int unit, std::initializer_list<ReadTarget> targets) {
  TextUnit& source = InputUnit(unit);
  BeginLine(source);
  const ReadTarget* target = targets.begin();
  bool commaGivesNull = true;  // at the start of the read and after a comma
  while (target != targets.end()) {
    int c = source.PeekChar();
    while (c == ' ' || c == '\t') {
      source.NextChar();
      c = source.PeekChar();
    }
    if (c == kLineEnd) {
      // While a value is still needed, line ends are skipped like blanks.
      BeginLine(source);
      continue;
    }
    if (c == ',') {
      source.NextChar();
      if (commaGivesNull) ++target;  // a null value: the target keeps its value
      commaGivesNull = true;
      continue;
    }
    if (c == '/') return;  // the remaining targets keep their values

    // A value, perhaps with a repeat count n* before it: the digits are the
    // value's own until a '*' follows them.
    Value value;
    std::int64_t count = 0;
    while (c >= '0' && c <= '9') {
      count = std::min<std::int64_t>(count * 10 + (c - '0'), std::int64_t{INT32_MAX} + 1);
      value.Add(static_cast<char>(c));
      source.NextChar();
      c = source.PeekChar();
    }
    int repeat = 1;
    if (value.Kept().size() > 0 && c == '*') {
      source.NextChar();
      if (count <= 0) FatalOnUnit(io_error::kSyntaxError, source);
      if (count > INT32_MAX) FatalOnUnit(io_error::kConversionError, source);
      repeat = static_cast<int>(count);
      value = Value();
      c = source.PeekChar();
      if (c == kLineEnd || EndsValue(static_cast<char>(c))) {
        // n* alone: n null values
        for (int i = 0; i < repeat && target != targets.end(); ++i) ++target;
        commaGivesNull = false;
        continue;
      }
    }
    if (value.Kept().empty() && (c == '\'' || c == '"')) {
      // Quoted text: separators belong to it, a doubled delimiter is one.
      const int delimiter = c;
      value.quoted = true;
      source.NextChar();
      while ((c = source.NextChar()) != kLineEnd) {
        if (c == delimiter) {
          if (source.PeekChar() != delimiter) break;
          source.NextChar();
        }
        value.Add(static_cast<char>(c));
      }
      c = source.PeekChar();
      if (c != kLineEnd && !EndsValue(static_cast<char>(c))) {
        FatalOnUnit(io_error::kSyntaxError, source);
      }
    } else {
      while (c != kLineEnd && !EndsValue(static_cast<char>(c))) {
        value.Add(static_cast<char>(c));
        source.NextChar();
        c = source.PeekChar();
      }
    }
    for (int i = 0; i < repeat && target != targets.end(); ++i) {
      Assign(*target++, value, source);
    }
    commaGivesNull = false;
  }
}

void ReadFixed(int unit, const RecordLayout& layout, std::initializer_list<std::string*> texts) {
  TextUnit& source = InputUnit(unit);
  BeginLine(source);
  std::string* const* next = texts.begin();
  for (std::size_t f = 0; f < layout.size(); ++f) {
    const LayoutField& field = layout[f];
    for (int repeat = 0; repeat < field.count; ++repeat) {
      if (field.kind == LayoutField::Kind::kNextLine) {
        BeginLine(source);
      } else if (field.kind == LayoutField::Kind::kText) {
        if (next == texts.end()) return;
        const std::size_t width =
            field.width < 0 ? (*next)->size() : static_cast<std::size_t>(field.width);
        std::string value;
        value.reserve(width);
        for (int c = 0; value.size() < width && (c = source.NextChar()) != kLineEnd;) {
          value += static_cast<char>(c);
        }
        value.resize(width, ' ');
        **next++ = value;
      } else if (field.TakesValue()) {
        BadLayout(layout.text());  // only text is read with a layout
      }
    }
  }
}

}  // namespace morvenda
