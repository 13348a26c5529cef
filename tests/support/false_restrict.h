#pragma once

// GCC 12 at -O3 warns that the copy inside std::string's _M_replace may
// overlap once "text" + std::string is inlined: a false -Wrestrict, a known
// defect of the compiler (GCC bug 105329). The lines between these two
// macros keep that one warning off, so that -Werror stays on for the rest.
// Clang knows no -Wrestrict.
#if defined(__GNUC__) && !defined(__clang__)
#define MORVENDA_FALSE_RESTRICT_OFF \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define MORVENDA_FALSE_RESTRICT_ON _Pragma("GCC diagnostic pop")
#else
#define MORVENDA_FALSE_RESTRICT_OFF
#define MORVENDA_FALSE_RESTRICT_ON
#endif
