#include "run/text_records.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "run/decimal_text.h"
#include "run/fatal.h"

namespace morvenda {
namespace {

// ---------------------------------------------------------------------------
// Units: the console and the open files of the run.

enum class Access { kReadWrite, kReadOnly, kWriteOnly };

struct Unit {
  int fd = -1;
  std::string fullPath;
  Access access = Access::kReadWrite;
  std::unique_ptr<char[]> window;  // bytes read from the file, allocated at the first read
  std::size_t windowPos = 0;       // first byte of the window not yet taken
  std::size_t windowEnd = 0;
  bool atEnd = false;    // the file has no more bytes
  bool inLine = false;   // a line is begun and not yet finished
  off_t consumed = 0;    // bytes taken from the file
  bool regular = true;   // a regular file, not a FIFO or a device
  bool written = false;  // the first write has cut the file
};

constexpr char kConsoleInputName[] = "/dev/stdin";
constexpr char kConsoleOutputName[] = "/dev/stdout";

std::map<int, Unit>& OpenUnits() {
  static std::map<int, Unit> units;
  return units;
}

Unit& ConsoleInput() {
  static Unit console = [] {
    Unit unit;
    unit.fd = 0;
    unit.fullPath = kConsoleInputName;
    unit.access = Access::kReadOnly;
    return unit;
  }();
  return console;
}

std::string FullPath(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return std::string(name);
  std::string path(cwd);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

const char* IoMessage(int number) {
  switch (number) {
    case 9:
      return "permission to access file denied";
    case 24:
      return "end-of-file during read";
    case 29:
      return "file not found";
    case 30:
      return "open failure";
    case 38:
      return "error during write";
    case 43:
      return "file name specification error";
    case 47:
      return "write to READONLY file";
    case 59:
      return "list-directed I/O syntax error";
    case 64:
      return "input conversion error";
    default:
      return "input/output error";
  }
}

FatalEndHandler& FatalEnd() {
  static FatalEndHandler handler = nullptr;
  return handler;
}

[[noreturn]] void FatalWithPath(int number, int unit, std::string_view path) {
  std::string message = IoMessage(number);
  message += ", unit ";
  message += std::to_string(unit);
  message += ", file ";
  message += path;
  if (FatalEnd() != nullptr) FatalEnd()(number, message);
  WriteFatalReport("severe", number, message);
  CloseAllFiles();
  std::_Exit(number);
}

Unit& FileUnit(int unit) {
  auto found = OpenUnits().find(unit);
  if (found == OpenUnits().end()) FatalWithPath(30, unit, "(unit not open)");
  return found->second;
}

Unit& InputUnit(int unit) { return unit == kConsoleUnit ? ConsoleInput() : FileUnit(unit); }

// Reading is a walk through the lines of a source, one character at a time:
// nothing of a line is kept beyond what the read takes from it, so a line of
// any length costs time in proportion to it and no memory.

constexpr std::size_t kReadChunk = 65536;
constexpr int kLineEnd = -1;

// Waits until the descriptor can be read (or written): a console set
// non-blocking says "no data yet", which is not the end of the input.
void AwaitDescriptor(int fd, short events) {
  pollfd wanted{fd, events, 0};
  while (poll(&wanted, 1, -1) < 0 && errno == EINTR) {
  }
}

// At least `count` (1 or 2) bytes in the source's window, unless the input
// ends first; returns how many there are. What is left of the window moves
// to its front and the read goes after it.
std::size_t Available(Unit& source, int unit, std::size_t count) {
  while (source.windowEnd - source.windowPos < count && !source.atEnd) {
    if (!source.window) source.window = std::make_unique<char[]>(kReadChunk);
    const std::size_t kept = source.windowEnd - source.windowPos;
    std::memmove(source.window.get(), source.window.get() + source.windowPos, kept);
    source.windowPos = 0;
    source.windowEnd = kept;
    const ssize_t got = read(source.fd, source.window.get() + kept, kReadChunk - kept);
    if (got > 0) {
      source.windowEnd += static_cast<std::size_t>(got);
    } else if (got == 0) {
      source.atEnd = true;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      AwaitDescriptor(source.fd, POLLIN);
    } else if (errno != EINTR) {
      // A file opened for writing only cannot be read.
      FatalWithPath(errno == EBADF ? 9 : 24, unit, source.fullPath);
    }
  }
  return source.windowEnd - source.windowPos;
}

// The next character of the current line without taking it, or kLineEnd at
// its end: an LF, a CR before an LF, or the end of the input.
int PeekChar(Unit& source, int unit) {
  if (!source.inLine || Available(source, unit, 1) == 0) return kLineEnd;
  const char c = source.window[source.windowPos];
  if (c == '\n') return kLineEnd;
  if (c == '\r' && Available(source, unit, 2) >= 2 && source.window[source.windowPos + 1] == '\n') {
    return kLineEnd;
  }
  return static_cast<unsigned char>(c);
}

// Takes the next character of the current line; at its end takes the line
// end and finishes the line.
int NextChar(Unit& source, int unit) {
  const int c = PeekChar(source, unit);
  std::size_t taken = 1;
  if (c == kLineEnd) {
    if (!source.inLine) return kLineEnd;
    source.inLine = false;
    taken = std::min<std::size_t>(source.windowEnd - source.windowPos,
                                  source.window && source.window[source.windowPos] == '\r' ? 2 : 1);
  }
  source.windowPos += taken;
  source.consumed += static_cast<off_t>(taken);
  return c;
}

// Passes over the rest of the current line.
void FinishLine(Unit& source, int unit) {
  while (source.inLine) {
    if (Available(source, unit, 1) == 0) {
      source.inLine = false;
      return;
    }
    const char* first = source.window.get() + source.windowPos;
    const std::size_t left = source.windowEnd - source.windowPos;
    const void* lf = std::memchr(first, '\n', left);
    const std::size_t taken =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - first) + 1 : left;
    source.windowPos += taken;
    source.consumed += static_cast<off_t>(taken);
    if (lf != nullptr) source.inLine = false;
  }
}

// Starts the next line of the source: the rest of the current one is passed
// over. A last line without LF still counts as a line; at the end of the
// input the read ends with error 24.
void BeginLine(Unit& source, int unit) {
  FinishLine(source, unit);
  if (Available(source, unit, 1) == 0) FatalWithPath(24, unit, source.fullPath);
  source.inLine = true;
}

// Cuts a regular file back by the bytes of a line that could not be written
// whole, so that it holds whole lines only.
void CutBackPartialLine(int fd, std::size_t partial) {
  struct stat status;
  if (partial == 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const off_t end = lseek(fd, 0, SEEK_CUR);
  if (end >= static_cast<off_t>(partial)) {
    if (ftruncate(fd, end - static_cast<off_t>(partial)) == 0) {
      lseek(fd, end - static_cast<off_t>(partial), SEEK_SET);
    }
  }
}

void WriteBytes(int fd, int unit, std::string_view path, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitDescriptor(fd, POLLOUT);
      continue;
    }
    if (put <= 0) {
      CutBackPartialLine(fd, done);
      FatalWithPath(38, unit, path);
    }
    done += static_cast<std::size_t>(put);
  }
}

// One write(2) per line, so that every line is in its file (or on the
// console) before anything that follows, a fatal end included. The first
// count lines are written; each gets its line end appended.
void WriteLines(int unit, std::vector<std::string>& lines, std::size_t count) {
  int fd = 1;
  std::string_view path = kConsoleOutputName;
  if (unit != kConsoleUnit) {
    Unit& file = FileUnit(unit);
    if (file.access == Access::kReadOnly) FatalWithPath(47, unit, file.fullPath);
    if (!file.written) {
      // The first line written becomes the last line of the file (of a
      // regular file: a FIFO or a device has no lines to keep).
      FinishLine(file, unit);
      if (file.regular &&
          (lseek(file.fd, file.consumed, SEEK_SET) < 0 || ftruncate(file.fd, file.consumed) != 0)) {
        FatalWithPath(38, unit, file.fullPath);
      }
      file.written = true;
    }
    fd = file.fd;
    path = file.fullPath;
  }
  for (std::size_t i = 0; i < count; ++i) {
    lines[i] += "\r\n";
    WriteBytes(fd, unit, path, lines[i]);
  }
}

// ---------------------------------------------------------------------------
// Layouts.

struct Field {
  enum class Kind { kText, kFixed, kExponent, kInteger, kPlus, kNoPlus, kNextLine };
  Kind kind;
  int count = 1;
  int width = -1;  // -1: Aw without w, the text's own length
  int digits = 0;
};

[[noreturn]] void BadLayout(std::string_view layout) {
  std::string message = "syntax error in record layout ";
  message += layout;
  if (FatalEnd() != nullptr) FatalEnd()(62, message);
  WriteFatalReport("severe", 62, message);
  CloseAllFiles();
  std::_Exit(62);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A width, digit count or repeat count of a layout: at most five digits, far
// beyond any record, so that the number stays within an int.
int TakeNumber(std::string_view text, std::size_t& pos, std::string_view layout) {
  const std::size_t first = pos;
  int value = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (pos - first == 5) BadLayout(layout);
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return value;
}

std::vector<Field> ParseLayout(std::string_view layout) {
  std::string text;
  for (char c : layout) {
    if (c != ' ') text += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') BadLayout(layout);
  const std::string_view body = std::string_view(text).substr(1, text.size() - 2);
  std::vector<Field> fields;
  std::size_t pos = 0;
  while (pos < body.size()) {
    if (body[pos] == ',') {
      ++pos;
      continue;
    }
    Field field{Field::Kind::kText};
    const bool counted = IsDigit(body[pos]);
    if (counted) field.count = TakeNumber(body, pos, layout);
    if (pos >= body.size()) BadLayout(layout);
    const char c = body[pos++];
    if (c == '/') {
      field.kind = Field::Kind::kNextLine;
    } else if (c == 'S' && pos < body.size() && body[pos] == 'P') {
      ++pos;
      field.kind = Field::Kind::kPlus;
    } else if (c == 'S' && pos < body.size() && body[pos] == 'S') {
      ++pos;
      field.kind = Field::Kind::kNoPlus;
    } else if (c == 'S') {
      field.kind = Field::Kind::kNoPlus;
    } else if (c == 'A' || c == 'F' || c == 'E' || c == 'I') {
      field.kind = c == 'A'   ? Field::Kind::kText
                   : c == 'F' ? Field::Kind::kFixed
                   : c == 'E' ? Field::Kind::kExponent
                              : Field::Kind::kInteger;
      if (pos < body.size() && IsDigit(body[pos])) {
        field.width = TakeNumber(body, pos, layout);
      } else if (c != 'A') {
        BadLayout(layout);
      }
      if (c == 'F' || c == 'E') {
        if (pos >= body.size() || body[pos] != '.') BadLayout(layout);
        ++pos;
        if (pos >= body.size() || !IsDigit(body[pos])) BadLayout(layout);
        field.digits = TakeNumber(body, pos, layout);
      }
    } else {
      BadLayout(layout);
    }
    if (field.count < 1 ||
        (counted && (field.kind == Field::Kind::kPlus || field.kind == Field::Kind::kNoPlus))) {
      BadLayout(layout);
    }
    if (pos < body.size() && body[pos] != ',' && body[pos] != '/') BadLayout(layout);
    fields.push_back(field);
  }
  return fields;
}

bool NeedsValue(Field::Kind kind) {
  return kind == Field::Kind::kText || kind == Field::Kind::kFixed ||
         kind == Field::Kind::kExponent || kind == Field::Kind::kInteger;
}

// Every field is appended to the line being built; a field that does not
// fit its width becomes asterisks.

void AppendAsterisks(std::string& line, int width) {
  line.append(static_cast<std::size_t>(width), '*');
}

// Right-aligns in width positions what was appended to the line from start.
void AlignFrom(std::string& line, std::size_t start, int width) {
  const std::size_t length = line.size() - start;
  if (static_cast<int>(length) > width) {
    line.resize(start);
    AppendAsterisks(line, width);
    return;
  }
  line.insert(start, static_cast<std::size_t>(width) - length, ' ');
}

// A value as printf prints it with %.*f or %.*e: correctly rounded, ties to
// even, in the "C" locale; no allocation for the usual field sizes.
class Decimal {
 public:
  Decimal() = default;
  Decimal(const Decimal&) = delete;
  Decimal& operator=(const Decimal&) = delete;

  std::string_view Print(double value, std::chars_format format, int precision) {
    std::size_t length = 0;
    if (format == std::chars_format::fixed && PrintFixedForm(value, precision, local_, length)) {
      return std::string_view(local_, length);
    }
    std::to_chars_result done =
        std::to_chars(local_, local_ + sizeof local_, value, format, precision);
    if (done.ec == std::errc()) return std::string_view(local_, Length(local_, done.ptr));
    // Room for every digit of the largest double and the whole fraction.
    spill_.resize(static_cast<std::size_t>(precision) + 400);
    done = std::to_chars(spill_.data(), spill_.data() + spill_.size(), value, format, precision);
    return std::string_view(spill_.data(), Length(spill_.data(), done.ptr));
  }

 private:
  static std::size_t Length(const char* first, const char* end) {
    return static_cast<std::size_t>(end - first);
  }
  char local_[96];
  std::string spill_;
};

// Room for a number of the given length right-aligned in width positions:
// the blanks before it are written and the returned pointer is where its
// first character goes; nullptr after asterisks when it does not fit.
char* RightAlignedRoom(std::string& line, std::size_t length, int width) {
  if (static_cast<int>(length) > width) {
    AppendAsterisks(line, width);
    return nullptr;
  }
  const std::size_t start = line.size();
  line.resize(start + static_cast<std::size_t>(width), ' ');
  return line.data() + start + (static_cast<std::size_t>(width) - length);
}

char* Put(char* out, std::string_view text) {
  if (text.empty()) return out;  // an empty view may hold no pointer at all
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Fw.d: rounded to d decimals; the 0 before the point goes when the field
// has no room for it.
void AppendFixed(std::string& line, double value, int width, int digits, bool plus) {
  if (!std::isfinite(value)) return AppendAsterisks(line, width);
  if (value == 0.0) value = 0.0;  // an exact negative zero is written as zero
  Decimal printed;
  std::string_view body = printed.Print(value, std::chars_format::fixed, digits);
  const bool negative = body.front() == '-';
  if (negative) body.remove_prefix(1);
  const bool point = digits == 0;  // printed without its point
  const std::size_t sign = negative || plus ? 1 : 0;
  std::size_t length = sign + body.size() + (point ? 1 : 0);
  const bool leadingZero = body[0] == '0' && (body.size() >= 2 ? body[1] == '.' : point);
  if (leadingZero && static_cast<int>(length) > width) {
    body.remove_prefix(1);
    --length;
  }
  char* out = RightAlignedRoom(line, length, width);
  if (out == nullptr) return;
  if (negative || plus) *out++ = negative ? '-' : '+';
  out = Put(out, body);
  if (point) *out = '.';
}

// The exponent after the 'e' of a printed value: sign and digits.
long PrintedExponent(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++pos;
  long magnitude = 0;
  while (pos < text.size() && IsDigit(text[pos])) magnitude = magnitude * 10 + (text[pos++] - '0');
  return negative ? -magnitude : magnitude;
}

// Ew.d: 0.ddddE+xx, the fraction's first digit non-zero.
void AppendExponent(std::string& line, double value, int width, int digits, bool plus) {
  if (!std::isfinite(value)) return AppendAsterisks(line, width);
  bool negative = false;
  char significant[17];
  Decimal printed;
  std::string_view first;  // the first significant digit, empty for zero
  std::string_view rest;   // the significant digits after it
  long exponent = 0;
  if (value != 0.0) {
    negative = std::signbit(value);
    // d significant digits as d.ddd times 10^x, i.e. 0.dddd times 10^(x+1)
    const int count = digits > 0 ? digits : 1;
    int x = 0;
    if (SignificantDigits(value, count, significant, x)) {
      first = std::string_view(significant, 1);
      rest = std::string_view(significant + 1, static_cast<std::size_t>(count - 1));
    } else {
      const std::string_view text =
          printed.Print(value, std::chars_format::scientific, digits > 0 ? digits - 1 : 0);
      const std::size_t e = text.find('e');
      const std::size_t lead = negative ? 1 : 0;
      first = text.substr(lead, 1);
      if (e > lead + 2) rest = text.substr(lead + 2, e - lead - 2);
      x = static_cast<int>(PrintedExponent(text.substr(e + 1)));
    }
    exponent = x + 1;
  }
  const long magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return AppendAsterisks(line, width);
  // E+xx up to 99, +xxx up to 999: four positions either way.
  char exponentText[4];
  const char exponentSign = exponent < 0 ? '-' : '+';
  if (magnitude <= 99) {
    exponentText[0] = 'E';
    exponentText[1] = exponentSign;
  } else {
    exponentText[0] = exponentSign;
    exponentText[1] = static_cast<char>('0' + magnitude / 100);
  }
  exponentText[2] = static_cast<char>('0' + magnitude / 10 % 10);
  exponentText[3] = static_cast<char>('0' + magnitude % 10);

  const std::size_t fraction = static_cast<std::size_t>(digits);
  std::size_t length = (negative || plus ? 1 : 0) + 2 + fraction + sizeof exponentText;
  const bool leadingZero = static_cast<int>(length) <= width;
  if (!leadingZero) --length;
  char* out = RightAlignedRoom(line, length, width);
  if (out == nullptr) return;
  if (negative || plus) *out++ = negative ? '-' : '+';
  if (leadingZero) *out++ = '0';
  *out++ = '.';
  if (digits > 0 && !first.empty()) {
    *out++ = first[0];
    out = Put(out, rest);
  } else {
    out = std::fill_n(out, fraction, '0');
  }
  Put(out, std::string_view(exponentText, sizeof exponentText));
}

void AppendInteger(std::string& line, std::int32_t value, int width, bool plus) {
  const std::size_t start = line.size();
  if (value >= 0 && plus) line += '+';
  char digits[16];
  const std::to_chars_result done = std::to_chars(digits, digits + sizeof digits, value);
  line.append(digits, done.ptr);
  AlignFrom(line, start, width);
}

void AppendText(std::string& line, std::string_view text, int width) {
  if (width < 0) {
    line += text;
    return;
  }
  const std::size_t w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    line += text.substr(0, w);
    return;
  }
  line.append(w - text.size(), ' ');
  line += text;
}

// One value in one field; a value of the wrong kind for its field gives
// asterisks, like a number too wide.
void AppendField(std::string& line, const Field& field, const RecordItem& item, bool plus) {
  const int width = field.width;
  switch (field.kind) {
    case Field::Kind::kText:
      if (item.kind() != RecordItem::Kind::kText)
        return AppendAsterisks(line, width < 0 ? 1 : width);
      return AppendText(line, item.text(), width);
    case Field::Kind::kFixed:
    case Field::Kind::kExponent: {
      if (item.kind() == RecordItem::Kind::kText) return AppendAsterisks(line, width);
      const double value = item.kind() == RecordItem::Kind::kReal
                               ? item.real()
                               : static_cast<double>(item.integer());
      if (field.kind == Field::Kind::kFixed) {
        return AppendFixed(line, value, width, field.digits, plus);
      }
      return AppendExponent(line, value, width, field.digits, plus);
    }
    case Field::Kind::kInteger:
      if (item.kind() != RecordItem::Kind::kInteger) return AppendAsterisks(line, width);
      return AppendInteger(line, item.integer(), width, plus);
    default:
      return;
  }
}

// A layout with its fields, parsed once: the writers use a few dozen
// layouts, most of them for many records.
struct Layout {
  std::string text;
  std::vector<Field> fields;
  bool takesValues = false;
};

const Layout& ParsedLayout(std::string_view text) {
  constexpr std::size_t kKept = 64;
  static std::vector<Layout> kept = [] {
    std::vector<Layout> layouts;
    layouts.reserve(kKept);
    return layouts;
  }();
  static std::size_t last = 0;
  static Layout passing;  // parsed anew when kKept others are kept already
  if (last < kept.size() && kept[last].text == text) return kept[last];
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].text == text) {
      last = i;
      return kept[i];
    }
  }
  Layout parsed;
  parsed.fields = ParseLayout(text);
  parsed.text = std::string(text);
  for (const Field& field : parsed.fields) {
    parsed.takesValues = parsed.takesValues || NeedsValue(field.kind);
  }
  if (kept.size() == kKept) {
    passing = std::move(parsed);
    return passing;
  }
  kept.push_back(std::move(parsed));
  last = kept.size() - 1;
  return kept.back();
}

// ---------------------------------------------------------------------------
// Free-form input.

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsValue(char c) { return IsBlank(c) || c == ',' || c == '/'; }

// Optional sign, digits with an optional point, optional exponent with E or D.
bool IsWellFormedReal(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  }
  if (digits == 0) return false;
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t exponentDigits = 0;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return pos == text.size();
}

bool IsWellFormedInteger(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const std::size_t first = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos > first && pos == text.size();
}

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
  void Clear() {
    kept_.clear();
    length_ = 0;
    quoted = false;
    state_ = State::kStart;
    negative_ = false;
    digits_.clear();
    sticky_ = false;
    integerDigits_ = 0;
    zerosAfterPoint_ = 0;
    exponent_ = 0;
    exponentNegative_ = false;
  }

  bool Long() const { return length_ > kKeptChars; }
  // The value as written: whole unless Long().
  const std::string& Kept() const { return kept_; }

  // For a long value: whether it is a well-formed real (integer), and the
  // same number written short, for the conversion.
  bool WellFormedReal() const {
    return state_ == State::kIntegerDigits || state_ == State::kFractionDigits ||
           (state_ == State::kPoint && sawDigit_) || state_ == State::kExponentDigits;
  }
  bool WellFormedInteger() const { return state_ == State::kIntegerDigits && !sawPointOrExponent_; }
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

  static bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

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
        if (IsDigitChar(c)) {
          Digit(c, false);
          state_ = State::kIntegerDigits;
        } else if (c == '.') {
          sawPointOrExponent_ = true;
          state_ = State::kPoint;
        } else {
          state_ = State::kBad;
        }
        return;
      case State::kIntegerDigits:
        if (IsDigitChar(c)) return Digit(c, false);
        if (c == '.') {
          sawPointOrExponent_ = true;
          state_ = State::kPoint;
          return;
        }
        return Mark(c);
      case State::kPoint:
      case State::kFractionDigits:
        if (IsDigitChar(c)) {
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
        if (!IsDigitChar(c)) {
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
      sawPointOrExponent_ = true;
      state_ = State::kExponentMark;
    } else {
      state_ = State::kBad;
    }
  }

  std::string kept_;
  std::size_t length_ = 0;
  State state_ = State::kStart;
  bool sawDigit_ = false;
  bool sawPointOrExponent_ = false;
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
void ConvertReal(std::string number, double& real, int unit, const Unit& source) {
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  fenv_t environment;
  feholdexcept(&environment);
  errno = 0;
  const double converted = std::strtod(number.c_str(), nullptr);
  const bool overflow = errno == ERANGE && std::isinf(converted);
  feclearexcept(FE_ALL_EXCEPT);
  fesetenv(&environment);
  if (overflow) FatalWithPath(64, unit, source.fullPath);
  real = converted;
}

void ConvertInteger(const std::string& text, std::int32_t& integer, int unit, const Unit& source) {
  errno = 0;
  const long long converted = text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
  if (text.empty() || errno == ERANGE || converted < INT32_MIN || converted > INT32_MAX) {
    FatalWithPath(64, unit, source.fullPath);
  }
  integer = static_cast<std::int32_t>(converted);
}

void Assign(const ReadTarget& target, const Value& value, int unit, const Unit& source) {
  if (std::string* text = target.text()) {
    std::string cut = value.Kept().substr(0, static_cast<std::size_t>(target.width()));
    cut.resize(static_cast<std::size_t>(target.width()), ' ');
    *text = cut;
    return;
  }
  if (value.quoted) FatalWithPath(59, unit, source.fullPath);
  if (double* real = target.real()) {
    if (value.Long()) {
      if (!value.WellFormedReal()) FatalWithPath(59, unit, source.fullPath);
      return ConvertReal(value.ShortReal(), *real, unit, source);
    }
    if (!IsWellFormedReal(value.Kept())) FatalWithPath(59, unit, source.fullPath);
    return ConvertReal(value.Kept(), *real, unit, source);
  }
  if (std::int32_t* integer = target.integer()) {
    if (value.Long()) {
      if (!value.WellFormedInteger()) FatalWithPath(59, unit, source.fullPath);
      return ConvertInteger(value.ShortInteger(), *integer, unit, source);
    }
    if (!IsWellFormedInteger(value.Kept())) FatalWithPath(59, unit, source.fullPath);
    ConvertInteger(value.Kept(), *integer, unit, source);
  }
}

}  // namespace

std::vector<std::string> FormatFreeForm(std::span<const std::string_view> texts) {
  constexpr std::size_t kLineLimit = 80;
  std::vector<std::string> lines;
  if (texts.empty()) {
    lines.emplace_back();
    return lines;
  }
  lines.emplace_back(" ");
  for (std::string_view text : texts) {
    if (lines.back().size() > 1 && lines.back().size() + text.size() > kLineLimit) {
      lines.emplace_back(" ");
    }
    lines.back() += text;
  }
  return lines;
}

namespace {

// The lines of one record into lines[0, count), reusing the strings the
// vector holds already; returns count.
std::size_t FormatRecordLines(std::string_view layout, std::span<const RecordItem> items,
                              std::vector<std::string>& lines) {
  const Layout& parsed = ParsedLayout(layout);
  const std::vector<Field>& fields = parsed.fields;
  std::size_t count = 0;
  const auto nextLine = [&lines, &count]() -> std::string& {
    if (count == lines.size()) lines.emplace_back();
    std::string& line = lines[count++];
    line.clear();
    return line;
  };
  std::string* line = &nextLine();
  bool plus = false;
  std::size_t next = 0;
  std::size_t f = 0;
  for (;;) {
    if (f == fields.size()) {
      // More values than fields: the layout starts again on a new line.
      if (!parsed.takesValues || next == items.size()) break;
      line = &nextLine();
      f = 0;
    }
    const Field& field = fields[f++];
    for (int repeat = 0; repeat < field.count; ++repeat) {
      switch (field.kind) {
        case Field::Kind::kNextLine:
          line = &nextLine();
          break;
        case Field::Kind::kPlus:
          plus = true;
          break;
        case Field::Kind::kNoPlus:
          plus = false;
          break;
        default:
          if (next == items.size()) return count;
          AppendField(*line, field, items[next++], plus);
          break;
      }
    }
  }
  return count;
}

}  // namespace

std::vector<std::string> FormatRecord(std::string_view layout, std::span<const RecordItem> items) {
  std::vector<std::string> lines;
  lines.resize(FormatRecordLines(layout, items, lines));
  return lines;
}

void WriteFreeForm(int unit, std::initializer_list<std::string_view> texts) {
  std::vector<std::string> lines =
      FormatFreeForm(std::span<const std::string_view>(texts.begin(), texts.size()));
  WriteLines(unit, lines, lines.size());
}

void WriteRecord(int unit, std::string_view layout, std::initializer_list<RecordItem> items) {
  WriteRecord(unit, layout, std::span<const RecordItem>(items.begin(), items.size()));
}

void WriteRecord(int unit, std::string_view layout, std::span<const RecordItem> items) {
  // Kept from record to record: the exports write thousands of lines.
  static std::vector<std::string> lines;
  const std::size_t count = FormatRecordLines(layout, items, lines);
  WriteLines(unit, lines, count);
}

void ReadFreeForm(int unit, std::initializer_list<ReadTarget> targets) {
  Unit& source = InputUnit(unit);
  BeginLine(source, unit);
  const ReadTarget* target = targets.begin();
  bool commaGivesNull = true;  // at the start of the read and after a comma
  Value value;
  while (target != targets.end()) {
    int c = PeekChar(source, unit);
    while (c == ' ' || c == '\t') {
      NextChar(source, unit);
      c = PeekChar(source, unit);
    }
    if (c == kLineEnd) {
      // While a value is still needed, line ends are skipped like blanks.
      BeginLine(source, unit);
      continue;
    }
    if (c == ',') {
      NextChar(source, unit);
      if (commaGivesNull) ++target;  // a null value: the target keeps its value
      commaGivesNull = true;
      continue;
    }
    if (c == '/') return;  // the remaining targets keep their values

    // A value, perhaps with a repeat count n* before it: the digits are the
    // value's own until a '*' follows them.
    value.Clear();
    std::int64_t count = 0;
    while (c >= '0' && c <= '9') {
      count = std::min<std::int64_t>(count * 10 + (c - '0'), std::int64_t{INT32_MAX} + 1);
      value.Add(static_cast<char>(c));
      NextChar(source, unit);
      c = PeekChar(source, unit);
    }
    int repeat = 1;
    if (value.Kept().size() > 0 && c == '*') {
      NextChar(source, unit);
      if (count <= 0) FatalWithPath(59, unit, source.fullPath);
      if (count > INT32_MAX) FatalWithPath(64, unit, source.fullPath);
      repeat = static_cast<int>(count);
      value.Clear();
      c = PeekChar(source, unit);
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
      NextChar(source, unit);
      while ((c = NextChar(source, unit)) != kLineEnd) {
        if (c == delimiter) {
          if (PeekChar(source, unit) != delimiter) break;
          NextChar(source, unit);
        }
        value.Add(static_cast<char>(c));
      }
      c = PeekChar(source, unit);
      if (c != kLineEnd && !EndsValue(static_cast<char>(c))) {
        FatalWithPath(59, unit, source.fullPath);
      }
    } else {
      while (c != kLineEnd && !EndsValue(static_cast<char>(c))) {
        value.Add(static_cast<char>(c));
        NextChar(source, unit);
        c = PeekChar(source, unit);
      }
    }
    for (int i = 0; i < repeat && target != targets.end(); ++i) {
      Assign(*target++, value, unit, source);
    }
    commaGivesNull = false;
  }
}

void ReadFixed(int unit, std::string_view layout, std::initializer_list<std::string*> texts) {
  const std::vector<Field> fields = ParseLayout(layout);
  Unit& source = InputUnit(unit);
  BeginLine(source, unit);
  std::string* const* next = texts.begin();
  for (const Field& field : fields) {
    for (int repeat = 0; repeat < field.count; ++repeat) {
      if (field.kind == Field::Kind::kNextLine) {
        BeginLine(source, unit);
      } else if (field.kind == Field::Kind::kText) {
        if (next == texts.end()) return;
        const std::size_t width =
            field.width < 0 ? (*next)->size() : static_cast<std::size_t>(field.width);
        std::string value;
        value.reserve(width);
        for (int c = 0; value.size() < width && (c = NextChar(source, unit)) != kLineEnd;) {
          value += static_cast<char>(c);
        }
        value.resize(width, ' ');
        **next++ = value;
      } else if (NeedsValue(field.kind)) {
        BadLayout(layout);  // only text is read with a layout
      }
    }
  }
}

void OpenFile(int unit, std::string_view nameField) {
  std::string_view name = nameField;
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  auto earlier = OpenUnits().find(unit);
  if (earlier != OpenUnits().end()) {
    close(earlier->second.fd);
    OpenUnits().erase(earlier);
  }
  const std::string path(name);
  const std::string fullPath = FullPath(name);
  if (path.empty() || path.find('\0') != std::string::npos) FatalWithPath(43, unit, fullPath);

  Unit opened;
  opened.fullPath = fullPath;
  int fd = -1;
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && S_ISFIFO(existing.st_mode)) {
    // A FIFO opened for reading and writing would be a writer of its own,
    // and its end of file would never come: the case file is read from it,
    // every other file written into it, each waiting for the other side.
    opened.access = unit == kInputUnit ? Access::kReadOnly : Access::kWriteOnly;
    do {
      fd = open(path.c_str(), (unit == kInputUnit ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  } else {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // An existing file that may not be both read and written: reading only,
    // or else writing only.
    const int refused = errno;
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      opened.access = Access::kReadOnly;
      if (fd < 0) {
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        opened.access = Access::kWriteOnly;
      }
    }
    if (fd < 0) errno = refused;
  }
  if (fd < 0) {
    int number = 30;
    switch (errno) {
      case EACCES:
      case EPERM:
      case EROFS:
        number = 9;
        break;
      case ENOENT:
      case ENOTDIR:
        number = 29;
        break;
      case ENAMETOOLONG:
      case EINVAL:
        number = 43;
        break;
      default:
        break;
    }
    FatalWithPath(number, unit, fullPath);
  }
  if (fd <= 2) {
    // Descriptors 0, 1 and 2 are the console's even when it has closed
    // them: a file there would take the console's lines and error reports.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    if (moved < 0) FatalWithPath(30, unit, fullPath);
    fd = moved;
  }
  struct stat status;
  opened.regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  opened.fd = fd;
  OpenUnits()[unit] = std::move(opened);
}

void SetFatalEndHandler(FatalEndHandler handler) { FatalEnd() = handler; }

void CloseAllFiles() {
  for (auto& [unit, file] : OpenUnits()) close(file.fd);
  OpenUnits().clear();
}

void FatalIoError(int number, int unit) {
  if (unit == kConsoleUnit) {
    FatalWithPath(number, unit,
                  number == 38 || number == 47 ? kConsoleOutputName : kConsoleInputName);
  }
  auto found = OpenUnits().find(unit);
  FatalWithPath(
      number, unit,
      found == OpenUnits().end() ? std::string("(unit not open)") : found->second.fullPath);
}

void FatalIoError(int number, int unit, std::string_view name) {
  FatalWithPath(number, unit, FullPath(name));
}

}  // namespace morvenda
