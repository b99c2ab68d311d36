#include "ui/pager.h"

namespace kw {

void ShowPaged(const std::vector<std::string>& lines, const PageShape& shape,
               const PagerSteps& steps) {
  int on_page = 0;
  for (const std::string& line : lines) {
    steps.show_line(line);
    if (++on_page == shape.page_lines) {
      steps.page_break();
      on_page = shape.heading_lines;
    }
  }
}

}  // namespace kw
