/*
 * Keeps windows on the screens. BringOnScreen leaves a window that lies wholly within one screen
 * rectangle where it is; otherwise it moves the window onto the screen it overlaps most.
 * RestoredPosition first turns a saved position into a window position through WindowPosition and
 * then passes it to BringOnScreen. PlaceJournal puts the journal window beside the main window, on
 * the side that faces the middle of the screen.
 */
#include "app/core/Placement.h"

#include "app/core/Compose.h"

namespace vistello::app {
namespace {

std::int64_t OverlapArea(const Rect& a, const Rect& b) {
  const Rect common = Intersect(a, b);
  // The product is taken in 64 bits, so the area of a large overlap cannot overflow.
  return common.IsEmpty() ? 0 : common.Width() * common.Height();
}

// The smallest shift that brings [lo, lo + size) inside [min, max); a window
// larger than the screen keeps its leading edge on it.
std::int64_t ShiftInto(std::int64_t lo, std::int64_t size, std::int64_t min, std::int64_t max) {
  // The far edge is fixed first and the near edge last, so a window larger than the range ends
  // with lo at min. Example: lo 900, size 300 in [0, 1024) gives 724.
  if (lo + size > max) lo = max - size;
  if (lo < min) lo = min;
  return lo;
}

}  // namespace

Point BringOnScreen(Point topLeft, Point size, const std::vector<Rect>& screens) {
  if (screens.empty()) return topLeft;
  const Rect window{topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + size.y};
  for (const Rect& s : screens) {
    if (Intersect(window, s) == window) return topLeft;
  }
  const Rect* best = &screens.front();
  // A start of zero with a strict comparison keeps the first screen when nothing overlaps, and
  // lets the earlier screen win a tie.
  std::int64_t bestArea = 0;
  for (const Rect& s : screens) {
    const std::int64_t area = OverlapArea(window, s);
    if (area > bestArea) {
      bestArea = area;
      best = &s;
    }
  }
  return {static_cast<std::int32_t>(ShiftInto(topLeft.x, size.x, best->left, best->right)),
          static_cast<std::int32_t>(ShiftInto(topLeft.y, size.y, best->top, best->bottom))};
}

Point RestoredPosition(Point saved, Point baseTopLeft, Point size, const std::vector<Rect>& screens) {
  return BringOnScreen(WindowPosition(saved, baseTopLeft), size, screens);
}

Point PlaceJournal(Point mainTopLeft, int mainWidth, int screenWidth) {
  // Example: a screen 1920 wide and a main window 320 wide give 800; a main window at x 1000 lies
  // right of that, so the journal goes left, at 1000 - 200 - 8 = 792.
  const int left = (screenWidth - mainWidth) / 2 < mainTopLeft.x ? mainTopLeft.x - kJournalWidth - kJournalGap
                                                                 : mainTopLeft.x + mainWidth + kJournalGap;
  return {left, mainTopLeft.y};
}

}  // namespace vistello::app
