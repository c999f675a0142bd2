/*
 * Decides whether a reply is HTML and finds the redirect such a page announces. FindPageRedirect
 * removes comments, looks for a meta refresh first and then at the first script. A target found
 * either way goes through HttpTarget, which resolves it against the page address and drops what is
 * not http or https.
 */
#include "text/html_comments.h"

#include "base/arrays.h"
#include "base/boxed_int.h"
#include "text/html_element_finder.h"
#include "text/file_helpers.h"
#include "text/text_helpers.h"

namespace {

CWString Between(const CWString& text, const CWString& left, const CWString& right) {
  rg_ZhengShuLei position(0);
  return TextBetween(text, left, right, position, false, true);
}

bool IsSchemeChar(char16_t c, bool first) {
  bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (first) return letter;
  return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// The scheme of an address that names one ("mailto:x" gives "mailto"), else "".
CWString SchemeOf(const CWString& url) {
  for (int i = 0; i < url.Length(); ++i) {
    char16_t c = url[i];
    // A character no scheme may hold ends the search, so the relative link "a/b:c" stops at the
    // "/" and has no scheme.
    if (c == u':') return i > 0 ? url.Left(i) : CWString();
    if (!IsSchemeChar(c, i == 0)) return CWString();
  }
  return CWString();
}

// The absolute address of a target, "" unless it is http or https.
CWString HttpTarget(const CWString& pageUrl, const CWString& target) {
  CWString link = target.Trimmed();
  CWString scheme = SchemeOf(link).LowerAscii();
  // Must precede MakeAbsoluteUrl: "javascript:x" has no "://", so it would be joined to the page's
  // folder as a relative link and then pass the http test.
  if (!scheme.IsEmpty() && scheme != u"http" && scheme != u"https") return CWString();
  CWString absolute = MakeAbsoluteUrl(pageUrl, link);
  return IsHttpUrl(absolute) ? absolute : CWString();
}

}  // namespace

CWString RemoveHtmlComments(const CWString& html) {
  rg_WenBenShuZuLei comments;
  rg_ZhengShuLei position(0);
  for (;;) {
    CWString body = TextBetween(html, u"<!--", u"-->", position, false, true);
    // The position tells the end, not an empty body, because "<!---->" gives an empty body too.
    if (position.value < 0) break;
    if (!body.IsEmpty()) comments.Add(u"<!--" + body + u"-->");
  }
  CWString result = html;
  // Removal waits until the search is over, so the positions refer to an unchanged text.
  for (const CWString& comment : comments) result.Replace(comment, CWString(), 0, 1, false);
  return result;
}

bool IsHtmlReply(const CWString& contentType, const CWString& body) {
  CWString type = contentType.Trimmed();
  // A content type that is present decides alone; the body counts just without one. "Text/HTML;
  // charset=utf-8" is reduced to "text/html".
  if (!type.IsEmpty()) {
    int semicolon = type.FindChar(u';');
    if (semicolon >= 0) type = type.Left(semicolon).Trimmed();
    type.ToLowerAscii();
    return type == u"text/html" || type == u"application/xhtml+xml";
  }
  for (int i = 0; i < body.Length(); ++i) {
    char16_t c = body[i];
    // Skips control characters, blanks and a byte order mark; a body of nothing else is not HTML.
    if (c <= 0x20 || c == 0xFEFF) continue;
    return c == u'<';
  }
  return false;
}

bool IsHttpUrl(const CWString& url) {
  return url.StartsWith(u"http://", true) || url.StartsWith(u"https://", true);
}

CWString FindPageRedirect(const CWString& html, const CWString& pageUrl,
                          const CWString& contentType) {
  if (!IsHtmlReply(contentType, html)) return CWString();
  rg_CorvaneWangYeJieXiLei finder;
  CWString doc = RemoveHtmlComments(html);
  // Taken out before the head is cut, so a refresh in a noscript element of the head is not found.
  CWString page = finder.DeleteElements(doc, u"noscript", CWString());
  CWString scope = finder.FindElement(page, u"head", 0);
  if (scope.IsEmpty()) scope = doc;

  CWString meta = finder.FindElement(scope, u"meta,http-equiv=refresh", 0);
  if (!meta.IsEmpty()) {
    CWString content = TagAttribute(meta, u"content");
    // The quoted forms come first, since the bare "URL=" matches them too and would leave the
    // quote in the target.
    CWString target = Between(content, u"URL='", u"'");
    if (target.IsEmpty()) target = Between(content, u"URL=\"", u"\"");
    if (target.IsEmpty()) target = Between(content, u"URL=", CWString());
    // A refresh with a target settles the result: when HttpTarget refuses it, the script is not
    // consulted.
    if (!target.IsEmpty()) return HttpTarget(pageUrl, target);
  }

  CWString script = finder.FindElement(RemoveHtmlComments(doc), u"script", 0);
  if (script.IsEmpty()) return CWString();
  // A conditional script may or may not redirect: none is assumed.
  if (ContainsKeyword(script, u"if(|if (", 0)) return CWString();
  CWString target;
  for (const char16_t* name :
       {u"location.href", u"self.location", u"window.location", u"top.location"}) {
    // Reads the script as if it were a tag, so an assignment looks like an attribute. The order of
    // the names decides, not their order in the script.
    target = TagAttribute(script, name);
    if (!target.IsEmpty()) break;
  }
  if (target.IsEmpty()) {
    target = Between(script, u"window.location.replace(", u")");
    target.Replace(u"\"", CWString());
    target.Replace(u"'", CWString());
  }
  if (target.IsEmpty() || target == u"//") return CWString();
  return HttpTarget(pageUrl, target);
}
