#include "derive/fmt.h"

namespace torvane::derive {

void expand_shorthand(Display& display, const std::vector<Field>& /*fields*/) {
  std::string_view text = display.format.text;
  if (text.find_first_of("{}") != std::string_view::npos) display.needs_formatting = true;
}

}  // namespace torvane::derive
