// Painting, layout and scrolling of the tree box.
#include "components/tree_box.h"

void rg_CorvaneShuXingKuang::Repaint(int32_t firstItem) {
  if (autoRedraw != 1 || paintEnabled != 1) return;
  StartIndexBuilds();
  if (firstItem >= 0 && firstItem != topItem) topItem = firstItem;
  if (!IsVisibleRowListCurrent()) BuildVisibleRows(-1);
}
