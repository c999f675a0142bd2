#pragma once

#include <functional>
#include <vector>

#include "base/wstring.h"

class CWinControl;

struct OpenFileRequest {
  CWString title;
  CWString filter;  // "name|patterns|name|patterns", patterns split by ";"
  bool multiSelect = false;
  intptr_t owner = 0;
};

// Tests choose the files here; an empty responder brings the real dialog back.
using OpenFileResponder = std::function<std::vector<CWString>(const OpenFileRequest&)>;
void SetOpenFileResponder(OpenFileResponder responder);

// The open-file dialog; the chosen paths, none when cancelled.
std::vector<CWString> ShowOpenFileDialog(const CWinControl* owner, const CWString& title,
                                         const CWString& filter, bool multiSelect);

// "支持的文件|*.htm;*.txt|全部文件|*.*" as the toolkit writes it:
// "支持的文件 (*.htm *.txt);;全部文件 (*)".
CWString ToolkitFileFilter(const CWString& filter);
