#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/byte_buffer.h"
#include "base/object.h"
#include "base/object_array.h"
#include "base/wstring.h"
#include "text/finder_records.h"
#include "text/regular_expression.h"

// Opening and closing tags counted while an element's closing tag is sought;
// streamed as one 8-byte block.
class CNestingCounts : public CObjectOf<CNestingCounts> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWangYeJieXiLei::NestingCounts";
  static constexpr auto Fields() {
    return std::make_tuple(fields::Deep(&CNestingCounts::opening),
                           fields::Deep(&CNestingCounts::closing));
  }
  int32_t opening = 0;
  int32_t closing = 0;
};

// Finds HTML elements in a page's text without building a tree. A selector is
// either "tag[,name[=value]]..." (tag "" = any tag; the attribute pairs are
// alternatives, one matching pair suffices; values are single lower-cased
// words) or a sample opening tag holding "<" whose attributes are wanted.
// Names match whatever their ASCII case; "<a" never finds "<abbr" or "<a1".
// An element reaches from its "<" to the closing tag that balances the nested
// elements of its name, or is its opening tag alone when it ends in "/>" or
// has no closing tag. Positions are byte offsets in the page's UTF-16 code
// units (PageBytes). Searches drain the calling thread's pending window
// messages.
class rg_CorvaneWangYeJieXiLei : public CObjectOf<rg_CorvaneWangYeJieXiLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneWangYeJieXiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneWangYeJieXiLei;
    return std::make_tuple(fields::Deep(&T::NestingCounts), fields::Identity(&T::Results),
                           fields::Deep(&T::LowerPageBytes), fields::Deep(&T::PageBytes),
                           fields::Deep(&T::LastElementText), fields::Deep(&T::Regex),
                           fields::Deep(&T::PageByteLength), fields::Deep(&T::OpenPattern),
                           fields::Deep(&T::OpenPatternLength), fields::Deep(&T::TagEndPattern),
                           fields::Deep(&T::NestedOpenPattern),
                           fields::Deep(&T::NestedOpenPatternLength),
                           fields::Deep(&T::ClosePattern), fields::Deep(&T::ClosePatternLength));
  }

  // index >= 0: the outer HTML of the index-th (0-based) matching element, or
  // ""; PageBytes and Results stay as they were. index < 0: the positions of
  // all matching elements, nested ones included, are added to Results (cleared
  // first unless `append`), PageBytes keeps the page, and the result is the
  // number of records in Results as decimal text.
  CWString FindElement(const CWString& page, const CWString& selector, int32_t index = 0,
                       bool append = false);
  // Results := all elements matching any of the "|"-separated selectors,
  // ordered by start (an element matched twice is recorded twice).
  void CollectElements(const CWString& page, const CWString& selectors);
  // The page without the elements matching the "|"-separated selectors,
  // except those whose opening tag contains one of the "|"-separated words of
  // keepFilter. The elements found are cut out by their positions; Results
  // ends with the last selector's records, longest first.
  CWString DeleteElements(const CWString& page, const CWString& selectors,
                          const CWString& keepFilter);
  // The outer HTML of the index-th record of Results, cut from PageBytes.
  CWString ElementText(int32_t index) const;

  // The counting search's steps, on LowerPageBytes (which the caller fills)
  // with byte offsets; the finds above give the same results in one pass over
  // the page. FindOpeningTag finds `pattern` after `position` (from the start
  // for -1) where the next code unit is not 0-9 or a-z (any "<" when length
  // is 2); -1 when none.
  bool FindOpeningTag(const CByteBuffer& pattern, int32_t length, int32_t& position);
  // Adds the NestedOpenPattern and ClosePattern matches after countStart and
  // before j to NestingCounts, moves countStart past what was counted, and
  // tells whether the two counts are equal.
  bool IsNestingBalanced(int32_t& countStart, int32_t j);

  CNestingCounts NestingCounts;
  CObjectArray<rg_CorvaneWeiZhiLei> Results;
  CByteBuffer LowerPageBytes;  // for the search steps; the finds leave it empty
  CByteBuffer PageBytes;
  CWString LastElementText;
  rg_CorvaneZhengZeBiaoDaShiLei Regex;  // carried along, not used by the finder
  int32_t PageByteLength = 0;
  CByteBuffer OpenPattern;
  int32_t OpenPatternLength = 0;
  CByteBuffer TagEndPattern;
  CByteBuffer NestedOpenPattern;
  int32_t NestedOpenPatternLength = 0;
  CByteBuffer ClosePattern;
  int32_t ClosePatternLength = 0;
};

// A quoted attribute value reaches this far at most: a quote that does not
// close within it is an ordinary character.
inline constexpr int32_t kQuotedValueReach = 4096;

// For a double or single quote at `quote` inside the tag whose "<" stands at
// `lt`: when it opens a value (it follows "=" and blanks) that closes within
// kQuotedValueReach units, the position of the closing quote; else -1.
int32_t QuotedValueEnd(std::u16string_view text, int32_t lt, int32_t quote);

// The ">" that ends the tag whose "<" stands at `lt`: the first one after it
// that lies outside every quoted value, so that «title="a > b"» does not end
// the tag; -1 when there is none.
int32_t HtmlTagEnd(std::u16string_view text, int32_t lt);

// The tag name of a tag text: from after its first "<" (from the start when
// there is none) to its first blank, else its first ">"; CR and LF count as
// blanks and "/" is ignored. «</div>» and «<br/>» give «div» and «br».
CWString TagNameOf(const CWString& tagText);

// Without a value: the trimmed value of the named attribute, or "". With one:
// the tag text with the attribute written as name="value", in place of the
// old one or inserted after the tag name.
CWString TagAttribute(const CWString& tagText, const CWString& name,
                      const std::optional<CWString>& value = std::nullopt);

// Copies of the records ordered by StartOffset; equal starts keep their order.
CObjectArray<rg_CorvaneWeiZhiLei> SortPositionsByStart(
    const CObjectArray<rg_CorvaneWeiZhiLei>& records);
