#pragma once

// The free-form reader: values of a line of the case file or the console,
// separated by blanks, tabs, commas or slashes, with null values, repeat
// counts n*v and quoted texts; and the one fixed-layout read, of the title.
// Each read starts on a new line; a value that is not well formed for its
// target ends the run with the syntax error (59), one that cannot be
// converted with the conversion error (64), the end of the input while a
// value is still needed with the end-of-file error (24).

#include <cstdint>
#include <initializer_list>
#include <string>

#include "text/record_layout.h"

namespace morvenda {

// One target of a free-form read: a real, an integer or a text of fixed width.
class ReadTarget {
 public:
  static ReadTarget Real(double& value) { return ReadTarget(&value, nullptr, nullptr, 0); }
  static ReadTarget Integer(std::int32_t& value) { return ReadTarget(nullptr, &value, nullptr, 0); }
  static ReadTarget Text(std::string& value, int width) {
    return ReadTarget(nullptr, nullptr, &value, width);
  }

  double* real() const { return real_; }
  std::int32_t* integer() const { return integer_; }
  std::string* text() const { return text_; }
  int width() const { return width_; }

 private:
  ReadTarget(double* r, std::int32_t* i, std::string* t, int w)
      : real_(r), integer_(i), text_(t), width_(w) {}
  double* real_;
  std::int32_t* integer_;
  std::string* text_;
  int width_;
};

// Free-form read into the targets, starting on the next line of the unit
// (kConsoleUnit reads the console). An empty list passes over exactly one
// line.
void ReadFreeForm(int unit, std::initializer_list<ReadTarget> targets);
// Fixed-layout read of text fields, e.g. "(/,A70,/)" for the title.
void ReadFixed(int unit, const RecordLayout& layout, std::initializer_list<std::string*> texts);

}  // namespace morvenda
