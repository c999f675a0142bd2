/*
 * Shows a text by reusing the shared input box.
 */
#include "app/help_dialog.h"

#include "components/input_dialog.h"

void ShowHelpDialog(const CWString& text, const CWString& title) {
  ShowInputBox(text, CWString(), title, nullptr);
}
