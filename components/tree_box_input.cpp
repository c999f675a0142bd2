// Construction, events, input and label editing of the tree box.
#include "components/tree_box.h"

void rg_CorvaneShuXingKuang::BuildContent() {}

void rg_CorvaneShuXingKuang::CloseLabelEditor() {
  editedItem_ = -1;
  editStartText_ = CWString();
}
