#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/wstring.h"

// The non-empty lines of a text, each trimmed (TrimBlank) and cut into pieces
// of at most `limit` characters at sentence ends, or else at commas, quotes
// and brackets; joined by CR LF. limit <= 0 cuts nothing. prefix and suffix
// wrap every output line.
CWString SplitIntoSentenceLines(const CWString& text, int limit, const CWString& prefix = {},
                                const CWString& suffix = {});

// The pipeline's lines as ranges (start, length) of `text`, in order: like
// SplitIntoSentenceLines, but split at every CR LF, CR or LF before cutting,
// whatever the text's own line break, so that short lines of a text with LF
// ends are never cut as one long line. A line that is cut gives one range
// per piece.
std::vector<std::pair<int, int>> SentenceLineRanges(const CWString& text, int limit);

// The "<" and ">" of an HTML text, noted in one scan; the markup searches
// below work from these lists.
class HtmlBrackets {
 public:
  explicit HtmlBrackets(size_t expected = 0);
  static HtmlBrackets Of(const CWString& text);
  // Notes the "<" or ">" at position i; positions come in increasing order.
  void Note(const std::u16string& text, int i) {
    if (text[static_cast<size_t>(i)] == u'<') {
      lastLt_ = i;
      lts.push_back(i);
      ltKeys.push_back(KeyAfter(text, static_cast<size_t>(i)));
    } else {
      gts.push_back(i);
      lastLtBeforeGt.push_back(lastLt_);
      clean.push_back(prevGt_ >= 0 && lastLt_ < prevGt_);
      prevGt_ = i;
    }
  }
  // The units at i + 1 and i + 2, ASCII lower case, in one key; 0 past the
  // end.
  static uint32_t KeyAfter(const std::u16string& t, size_t i) {
    const uint32_t a = i + 1 < t.size() ? AsciiLower(t[i + 1]) : 0;
    const uint32_t b = i + 2 < t.size() ? AsciiLower(t[i + 2]) : 0;
    return a | b << 16;
  }

  std::vector<int> lts, gts;
  // The two units after each "<", ASCII lower case, in one key.
  std::vector<uint32_t> ltKeys;
  // For each ">": the last "<" before it, and whether no "<" stands between
  // it and the ">" before it.
  std::vector<int> lastLtBeforeGt;
  std::vector<char> clean;

 private:
  int lastLt_ = -1, prevGt_ = -1;
};

// The same ranges one by one, as they are found.
using LineRangeSink = std::function<void(int start, int length)>;
void ForEachSentenceLine(const CWString& text, int limit, const LineRangeSink& sink);

// The same lines as ForEachSentenceLine gives for
// BlankHtmlMarkup(text, "", "", elements, "\r\n"), found from the text's
// brackets (HtmlBrackets::Of) without making that copy.
void ForEachSentenceLineOutsideMarkup(const CWString& text, const HtmlBrackets& brackets, int limit,
                                      const CWString& elements, const LineRangeSink& sink);

// The stretches (start, length) that BlankHtmlMarkup overwrites, in order and
// apart from each other.
std::vector<std::pair<int, int>> HtmlMarkupRanges(const CWString& text, const CWString& includeTags,
                                                  const CWString& excludeTags,
                                                  const CWString& elements);
std::vector<std::pair<int, int>> HtmlMarkupRanges(const CWString& text,
                                                  const HtmlBrackets& brackets,
                                                  const CWString& includeTags,
                                                  const CWString& excludeTags,
                                                  const CWString& elements);

// A copy of an HTML text in which every tag and every element named in
// `elements` (comma-separated, lower case) is overwritten by `separator`
// followed by blanks, so that every other character keeps its position. A
// tag begins at a "<" followed by a letter, "/", "!" or "?"; any other "<"
// is text, as HTML reads it.
// includeTags "-1" turns tag blanking off; otherwise a non-empty includeTags
// blanks only the tags named there, and excludeTags spares the tags named.
CWString BlankHtmlMarkup(const CWString& text, const CWString& includeTags,
                         const CWString& excludeTags, const CWString& elements,
                         const CWString& separator);
