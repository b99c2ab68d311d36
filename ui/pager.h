// The pager of the text viewers: shows the lines of a text page by page.
// The first page holds `page_lines` lines; when a page is full the caller's
// page break runs (it asks for a key, clears the screen and writes the
// heading of the next page, `heading_lines` rows), and every further page
// holds the rest of `page_lines`. A full last page still gets its break.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kw {

struct PageShape {
  int page_lines = 22;
  int heading_lines = 2;
};

struct PagerSteps {
  std::function<void(const std::string& line)> show_line;
  std::function<void()> page_break;
};

void ShowPaged(const std::vector<std::string>& lines, const PageShape& shape,
               const PagerSteps& steps);

}  // namespace kw
