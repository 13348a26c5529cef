#pragma once

// Layouts of fixed-layout records: a parenthesised list of the fields Aw,
// Fw.d, Ew.d, Iw, SP (and S, SS), / and repeat counts, blanks and case
// ignored, for example "(A7,F8.3,A22)".
//
// A layout written in the code is parsed where it stands, by the compiler:
// WriteRecord(unit, "(A7,F8.3,A22)", ...) takes it as a RecordLayout, and a
// layout that does not parse does not compile. A layout that comes from
// elsewhere is parsed by RecordLayout::Parse, which ends the run with the
// layout error (62) when it cannot be parsed.

#include <array>
#include <cstddef>
#include <string_view>

namespace morvenda {

struct LayoutField {
  enum class Kind : unsigned char { kText, kFixed, kExponent, kInteger, kPlus, kNoPlus, kNextLine };
  Kind kind = Kind::kText;
  int count = 1;
  int width = -1;  // -1: Aw without w, the text's own length
  int digits = 0;
  bool plus = false;  // under SP, on the layout's first pass

  constexpr bool TakesValue() const {
    return kind == Kind::kText || kind == Kind::kFixed || kind == Kind::kExponent ||
           kind == Kind::kInteger;
  }
};

// Ends the run with the layout error; not usable by the compiler, so that a
// bad layout in the code stops the build.
[[noreturn]] void BadLayout(std::string_view layout);

class RecordLayout {
 public:
  static constexpr std::size_t kMaxFields = 16;

  consteval RecordLayout(const char* text) : RecordLayout(std::string_view(text), 0) {}
  // A layout known only while the program runs.
  static RecordLayout Parse(std::string_view text) { return RecordLayout(text, 0); }

  std::string_view text() const { return text_; }
  std::size_t size() const { return size_; }
  const LayoutField& operator[](std::size_t f) const { return fields_[f]; }
  bool takesValues() const { return takesValues_; }
  // A layout of one line whose fields all have a width: a record with one
  // value for each field is one line of lineWidth() characters.
  bool oneLine() const { return oneLine_; }
  std::size_t valueCount() const { return valueCount_; }
  std::size_t lineWidth() const { return lineWidth_; }

 private:
  constexpr RecordLayout(std::string_view text, int) : text_(text) {
    // The text without blanks, in capitals, read through an index.
    std::size_t pos = 0;
    const auto at = [&text](std::size_t i) {
      const char c = text[i];
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    const auto skipBlanks = [&] {
      while (pos < text.size() && text[pos] == ' ') ++pos;
    };
    const auto isDigit = [&](std::size_t i) {
      return i < text.size() && at(i) >= '0' && at(i) <= '9';
    };
    // A width, digit count or repeat count: at most five digits, far beyond
    // any record, so that it stays within an int.
    const auto number = [&] {
      int value = 0;
      int digits = 0;
      while (isDigit(pos)) {
        if (++digits > 5) BadLayout(text_);
        value = value * 10 + (at(pos) - '0');
        ++pos;
        skipBlanks();
      }
      return value;
    };
    bool plus = false;
    skipBlanks();
    if (pos >= text.size() || at(pos) != '(') BadLayout(text_);
    ++pos;
    // The closing parenthesis must be the last character that is not blank.
    std::size_t close = text.size();
    while (close > pos && text[close - 1] == ' ') --close;
    if (close <= pos || at(close - 1) != ')') BadLayout(text_);
    const std::size_t body = close - 1;
    const auto within = [&] { return pos < body; };
    const auto atBody = [&](char c) { return within() && at(pos) == c; };
    skipBlanks();
    while (within()) {
      if (atBody(',')) {
        ++pos;
        skipBlanks();
        continue;
      }
      LayoutField field;
      const bool counted = isDigit(pos) && within();
      if (counted) field.count = number();
      if (!within()) BadLayout(text_);
      const char c = at(pos++);
      skipBlanks();
      if (c == '/') {
        field.kind = LayoutField::Kind::kNextLine;
      } else if (c == 'S' && atBody('P')) {
        ++pos;
        field.kind = LayoutField::Kind::kPlus;
      } else if (c == 'S' && atBody('S')) {
        ++pos;
        field.kind = LayoutField::Kind::kNoPlus;
      } else if (c == 'S') {
        field.kind = LayoutField::Kind::kNoPlus;
      } else if (c == 'A' || c == 'F' || c == 'E' || c == 'I') {
        field.kind = c == 'A'   ? LayoutField::Kind::kText
                     : c == 'F' ? LayoutField::Kind::kFixed
                     : c == 'E' ? LayoutField::Kind::kExponent
                                : LayoutField::Kind::kInteger;
        if (isDigit(pos) && within()) {
          field.width = number();
        } else if (c != 'A') {
          BadLayout(text_);
        }
        if (c == 'F' || c == 'E') {
          if (!atBody('.')) BadLayout(text_);
          ++pos;
          skipBlanks();
          if (!(isDigit(pos) && within())) BadLayout(text_);
          field.digits = number();
        }
      } else {
        BadLayout(text_);
      }
      skipBlanks();
      if (field.count < 1 || (counted && (field.kind == LayoutField::Kind::kPlus ||
                                          field.kind == LayoutField::Kind::kNoPlus))) {
        BadLayout(text_);
      }
      if (within() && !atBody(',') && !atBody('/')) BadLayout(text_);
      if (size_ == kMaxFields) BadLayout(text_);
      takesValues_ = takesValues_ || field.TakesValue();
      if (field.kind == LayoutField::Kind::kPlus) plus = true;
      if (field.kind == LayoutField::Kind::kNoPlus) plus = false;
      field.plus = plus;
      if (field.kind == LayoutField::Kind::kNextLine || (field.TakesValue() && field.width < 0)) {
        oneLine_ = false;
      }
      if (field.TakesValue()) {
        valueCount_ += static_cast<std::size_t>(field.count);
        lineWidth_ += static_cast<std::size_t>(field.count) * static_cast<std::size_t>(field.width);
      }
      fields_[size_++] = field;
    }
  }

  std::string_view text_;
  std::array<LayoutField, kMaxFields> fields_{};
  std::size_t size_ = 0;
  bool takesValues_ = false;
  bool oneLine_ = true;
  std::size_t valueCount_ = 0;
  std::size_t lineWidth_ = 0;
};

}  // namespace morvenda
