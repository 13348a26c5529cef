#pragma once

// The one text-record layer: every line the program writes or reads, on the
// console or in a file, goes through here. Lines end with CR LF.
//
// Free-form records: one leading blank, text values at full length without
// separators, at most 80 characters a line (a value that does not fit starts
// a new line), an empty list writes an empty line.
//
// Fixed-layout records: a layout such as "(A7,F8.3,A22)" (record_layout.h)
// with its values; the record ends at the first field without a value; a
// number too wide for its field gives asterisks.
//
// The layer in its parts: text_files.h the files, record_layout.h the
// layouts, number_fields.h the fields, free_form_reader.h the reads, and the
// layer's own layer.h the units and buffers. Every failure is fatal: the
// process ends with the error number as status.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "text/free_form_reader.h"
#include "text/record_layout.h"
#include "text/text_files.h"

namespace morvenda {

// One value of a fixed-layout record: a text, a real or an integer.
class RecordItem {
 public:
  enum class Kind { kText, kReal, kInteger };

  RecordItem(std::string_view text) : kind_(Kind::kText), text_{text.data(), text.size()} {}
  RecordItem(const char* text) : RecordItem(std::string_view(text)) {}
  RecordItem(const std::string& text) : RecordItem(std::string_view(text)) {}
  RecordItem(double value) : kind_(Kind::kReal), real_(value) {}
  RecordItem(std::int32_t value) : kind_(Kind::kInteger), integer_(value) {}

  Kind kind() const { return kind_; }
  std::string_view text() const {
    return kind_ == Kind::kText ? std::string_view(text_.data, text_.size) : std::string_view();
  }
  double real() const { return kind_ == Kind::kReal ? real_ : 0.0; }
  std::int32_t integer() const { return kind_ == Kind::kInteger ? integer_ : 0; }

 private:
  struct Text {
    const char* data;
    std::size_t size;
  };
  Kind kind_;
  union {
    Text text_;
    double real_;
    std::int32_t integer_;
  };
};

// Free-form write of text values to a unit (kConsoleUnit or an open file).
void WriteFreeForm(int unit, std::initializer_list<std::string_view> texts);
void WriteFreeForm(int unit, std::span<const std::string_view> texts);
// Fixed-layout write: WriteRecord(unit, "(A7,F8.3,A22)", {"Lwl =", lwl, " ..."}).
void WriteRecord(int unit, const RecordLayout& layout, std::initializer_list<RecordItem> items);
void WriteRecord(int unit, const RecordLayout& layout, std::span<const RecordItem> items);

}  // namespace morvenda
