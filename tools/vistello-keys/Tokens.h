// The console's one-character key tokens and the button codes they press.
#pragma once

namespace vistello {

inline int TokenButtonCode(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  switch (c) {
    case '.': return 16;
    case '+': return 17;
    case '-': return 18;
    case '*': return 19;
    case '/': return 20;
    case '=': return 21;
    case 'A': return 22;
    case 'C': return 23;
    case 'r': return 24;
    case 'n': return 30;
    case '%': return 31;
    case 'z': return 32;
    default: return -1;
  }
}

}  // namespace vistello
