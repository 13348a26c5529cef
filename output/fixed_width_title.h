#pragma once

// The run title at the width a file gives it: cut, or padded on the right
// with blanks.

#include <cstddef>
#include <string>
#include <string_view>

namespace morvenda {

// The width of the run title (RunTitle) as the case file holds it and the
// report, the area-curve file and the section file write it.
inline constexpr std::size_t kRunTitleWidth = 70;

inline std::string FixedWidthTitle(std::string_view runTitle, std::size_t width) {
  std::string title(runTitle.substr(0, width));
  title.resize(width, ' ');
  return title;
}

}  // namespace morvenda
