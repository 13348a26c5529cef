#include "text/text_records.h"

#include <cstring>

#include "platform/floating_point_check.h"
#include "text/layer.h"
#include "text/number_fields.h"
#include "text/test_hooks.h"

namespace morvenda {
namespace {

// Where the lines of a record go: the buffer of a unit, or strings.
class UnitLines {
 public:
  explicit UnitLines(TextUnit& unit) : unit_(unit) {}
  void StartLine() {
    if (open_) unit_.EndLine();
    open_ = true;
  }
  char* Room(std::size_t count) { return unit_.Room(count); }
  void Finish() {
    if (open_) unit_.EndLine();
  }

 private:
  TextUnit& unit_;
  bool open_ = false;
};

class StringLines {
 public:
  explicit StringLines(std::vector<std::string>& lines) : lines_(lines) {}
  void StartLine() { lines_.emplace_back(); }
  char* Room(std::size_t count) {
    std::string& line = lines_.back();
    line.resize(line.size() + count);
    return line.data() + line.size() - count;
  }
  void Finish() {}

 private:
  std::vector<std::string>& lines_;
};

template <typename Lines>
void PutText(Lines& lines, std::string_view text) {
  if (!text.empty()) std::memcpy(lines.Room(text.size()), text.data(), text.size());
}

template <typename Lines>
void PutAsterisksField(Lines& lines, int width) {
  PutAsterisks(lines.Room(static_cast<std::size_t>(width)), width);
}

// One value in a field of known width at `out`; a value of the wrong kind
// for its field gives asterisks, like a number too wide.
void PutFieldAt(char* out, const LayoutField& field, const RecordItem& item, bool plus) {
  const int width = field.width;
  switch (field.kind) {
    case LayoutField::Kind::kText:
      if (item.kind() != RecordItem::Kind::kText) return PutAsterisks(out, width);
      return PutTextField(out, item.text(), width);
    case LayoutField::Kind::kFixed:
    case LayoutField::Kind::kExponent: {
      if (item.kind() == RecordItem::Kind::kText) return PutAsterisks(out, width);
      const double value = item.kind() == RecordItem::Kind::kReal
                               ? item.real()
                               : static_cast<double>(item.integer());
      if (field.kind == LayoutField::Kind::kFixed) {
        return PutFixedField(out, value, width, field.digits, plus);
      }
      return PutExponentField(out, value, width, field.digits, plus);
    }
    case LayoutField::Kind::kInteger:
      if (item.kind() != RecordItem::Kind::kInteger) return PutAsterisks(out, width);
      return PutIntegerField(out, item.integer(), width, plus);
    default:
      return;
  }
}

// The same where the record goes field by field: an Aw without w takes the
// text's own length.
template <typename Lines>
void PutField(Lines& lines, const LayoutField& field, const RecordItem& item, bool plus) {
  if (field.kind == LayoutField::Kind::kText && field.width < 0) {
    if (item.kind() != RecordItem::Kind::kText) return PutAsterisksField(lines, 1);
    return PutText(lines, item.text());
  }
  PutFieldAt(lines.Room(static_cast<std::size_t>(field.width)), field, item, plus);
}

// The fields in order, one value each; the record ends at the first field
// without a value, and starts the layout again on a new line when the values
// outlast it.
template <typename Lines>
void PutRecord(Lines& lines, const RecordLayout& layout, std::span<const RecordItem> items) {
  lines.StartLine();
  if (layout.oneLine() && items.size() == layout.valueCount() && !items.empty()) {
    // The usual record: one value a field, one line whose width is known.
    char* out = lines.Room(layout.lineWidth());
    const RecordItem* item = items.data();
    for (std::size_t f = 0; f < layout.size(); ++f) {
      const LayoutField& field = layout[f];
      if (!field.TakesValue()) continue;
      for (int repeat = field.count; repeat > 0; --repeat) {
        PutFieldAt(out, field, *item++, field.plus);
        out += field.width;
      }
    }
    return lines.Finish();
  }
  bool plus = false;
  const RecordItem* item = items.data();
  const RecordItem* const end = item + items.size();
  for (;;) {
    for (std::size_t f = 0; f < layout.size(); ++f) {
      const LayoutField& field = layout[f];
      if (field.TakesValue()) {
        for (int repeat = field.count; repeat > 0; --repeat) {
          if (item == end) return lines.Finish();
          PutField(lines, field, *item++, plus);
        }
      } else if (field.kind == LayoutField::Kind::kNextLine) {
        for (int repeat = field.count; repeat > 0; --repeat) lines.StartLine();
      } else {
        plus = field.kind == LayoutField::Kind::kPlus;
      }
    }
    if (!layout.takesValues() || item == end) break;
    lines.StartLine();
  }
  lines.Finish();
}

// A blank, then the texts; a text that does not fit the 80 characters of a
// line starts a new one.
template <typename Lines>
void PutFreeForm(Lines& lines, std::span<const std::string_view> texts) {
  constexpr std::size_t kLineLimit = 80;
  lines.StartLine();
  if (texts.empty()) return lines.Finish();
  PutText(lines, " ");
  std::size_t length = 1;
  for (std::string_view text : texts) {
    if (length > 1 && length + text.size() > kLineLimit) {
      lines.StartLine();
      PutText(lines, " ");
      length = 1;
    }
    PutText(lines, text);
    length += text.size();
  }
  lines.Finish();
}

}  // namespace

std::vector<std::string> FormatFreeForm(std::span<const std::string_view> texts) {
  std::vector<std::string> lines;
  StringLines into(lines);
  PutFreeForm(into, texts);
  return lines;
}

std::vector<std::string> FormatRecord(const RecordLayout& layout,
                                      std::span<const RecordItem> items) {
  std::vector<std::string> lines;
  StringLines into(lines);
  PutRecord(into, layout, items);
  return lines;
}

void WriteFreeForm(int unit, std::initializer_list<std::string_view> texts) {
  WriteFreeForm(unit, std::span<const std::string_view>(texts.begin(), texts.size()));
}

// Every line is tested before it is written: where the processor cannot
// trap, nothing computed from a faulted value reaches a file or the console.
void WriteFreeForm(int unit, std::span<const std::string_view> texts) {
  CheckFloatingPoint();
  UnitLines into(OutputUnit(unit));
  PutFreeForm(into, texts);
}

void WriteRecord(int unit, const RecordLayout& layout, std::initializer_list<RecordItem> items) {
  WriteRecord(unit, layout, std::span<const RecordItem>(items.begin(), items.size()));
}

void WriteRecord(int unit, const RecordLayout& layout, std::span<const RecordItem> items) {
  CheckFloatingPoint();
  UnitLines into(OutputUnit(unit));
  PutRecord(into, layout, items);
}

}  // namespace morvenda
