/*
 * Defines the one process-wide string that the banner's help dialog reads.
 */
#include "app/about_text.h"

CWString g_AboutText;
