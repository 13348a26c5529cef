// Function names as C++ writes them, for the stack trace: the demangler of
// the C++ runtime in the form that hands the name out in pieces through a
// callback and builds it on the stack alone, never on the heap, so that a
// signal handler or the thread of a console event may call it. It is in
// the runtime that the program links in (MORVENDA_DEMANGLE_CALLBACK, found
// by the configure); a program on the shared runtime of Linux, which does
// not export it (the tests', the sanitizer build's), finds it missing and
// keeps the names as they stand.

#include <cstring>

#include "platform/platform.h"

#if MORVENDA_DEMANGLE_CALLBACK
// libstdc++'s (libiberty's cp-demangle): 0 once the whole name is out.
extern "C" int __gcclibcxx_demangle_callback(const char* mangled,
                                             void (*put)(const char* piece, std::size_t size,
                                                         void* context),
                                             void* context)
#ifndef _WIN32
    // Every Windows build links the runtime in; on Linux only the program.
    __attribute__((weak))
#endif
    ;
#endif

namespace morvenda::platform {
namespace {

struct Made {
  char* room;
  std::size_t size;
  std::size_t length;
  bool cut;  // a piece did not fit
};

[[maybe_unused]] void Append(const char* piece, std::size_t size, void* context) {
  Made& made = *static_cast<Made*>(context);
  if (made.cut || size > made.size - made.length) {
    made.cut = true;
    return;
  }
  std::memcpy(made.room + made.length, piece, size);
  made.length += size;
}

}  // namespace

std::string_view ReadableName(const char* name, std::span<char> room) {
  // Only a C++ name: the demangler would read a short C name as a type
  // ("f" as float).
  if (name[0] != '_' || name[1] != 'Z') return name;
#if MORVENDA_DEMANGLE_CALLBACK
#ifndef _WIN32
  if (__gcclibcxx_demangle_callback == nullptr) return name;
#endif
  Made made{room.data(), room.size(), 0, false};
  if (__gcclibcxx_demangle_callback(name, Append, &made) == 0 && !made.cut && made.length > 0) {
    return {room.data(), made.length};
  }
#else
  (void)room;
#endif
  return name;
}

}  // namespace morvenda::platform
