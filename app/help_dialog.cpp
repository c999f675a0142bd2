#include "app/help_dialog.h"

void ShowHelpDialog(const CWString& text, const CWString& title) {}
