// One figure in a form bench/run reads beside the human output:
// FIGURE<TAB>key<TAB>value<TAB>unit, the value in fixed point.
#pragma once

#include <cstdio>

namespace kw {

inline void PrintFigure(const char* key, double value, int decimals, const char* unit) {
  std::printf("FIGURE\t%s\t%.*f\t%s\n", key, decimals, value, unit);
}

}  // namespace kw
