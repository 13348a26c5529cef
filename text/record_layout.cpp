/*
 * Ends the run with the layout error, whose message is the error's own text, a blank, then the
 * layout.
 */
#include "text/record_layout.h"

#include <string>

#include "text/fatal_messages.h"
#include "text/layer.h"

namespace morvenda {

void BadLayout(std::string_view layout) {
  std::string message(FatalMessageText(io_error::kBadLayout));
  message += ' ';
  message += layout;
  FatalWithMessage(io_error::kBadLayout, message);
}

}  // namespace morvenda
