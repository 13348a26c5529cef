// Placeholder until this room is built.
#include "run/text_records.h"
#include <cstdlib>
namespace morvenda {
std::vector<std::string> FormatFreeForm(std::span<const std::string_view>) { return {}; }
std::vector<std::string> FormatRecord(std::string_view, std::span<const RecordItem>) { return {}; }
void WriteFreeForm(int, std::initializer_list<std::string_view>) {}
void WriteRecord(int, std::string_view, std::initializer_list<RecordItem>) {}
void WriteRecord(int, std::string_view, std::span<const RecordItem>) {}
void ReadFreeForm(int, std::initializer_list<ReadTarget>) {}
void ReadFixed(int, std::string_view, std::initializer_list<std::string*>) {}
void OpenFile(int, std::string_view) {}
void CloseAllFiles() {}
void FatalIoError(int number, int) { std::exit(number); }
}  // namespace morvenda
