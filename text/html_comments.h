#pragma once

#include "base/wstring.h"

// HTML comment removal and the discovery of the redirect a page announces
// itself (a meta refresh, or a location assignment in its first script).

// A copy of the text without its "<!--" ... "-->" comments. A comment with an
// empty body stays, and so does an unterminated one with everything after it.
CWString RemoveHtmlComments(const CWString& html);

// Whether a reply is an HTML page: its content type (the media type before any
// ";") is text/html or application/xhtml+xml, or there is no content type and
// the body's first non-blank character starts markup ("<").
bool IsHtmlReply(const CWString& contentType, const CWString& body);

// Whether the address is an absolute http or https URL (scheme in any case).
bool IsHttpUrl(const CWString& url);

// The absolute address the page at pageUrl sends the browser on to, or "" when
// it announces none. Only HTML replies are looked at (IsHtmlReply with the
// reply's Content-Type value, "" when it had none), and only http and https
// targets are given: a JSON or plain-text reply, or a "javascript:", "file:",
// "data:"... target, gives "".
CWString FindPageRedirect(const CWString& html, const CWString& pageUrl,
                          const CWString& contentType);
