// The element finder on any page and selector (the first line of the input):
// every record it finds lies within the page, on a code unit boundary, and
// starts at a "<"; the count it returns is the number of records; the first
// element exists exactly when some element does; deleting elements never
// grows the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/html_element_finder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = FuzzBytes(data, size);
  const size_t line = bytes.find('\n');
  if (line == std::string_view::npos) return 0;
  const CWString selector = FuzzText(bytes.substr(0, line));
  const CWString page = FuzzText(bytes.substr(line + 1));

  rg_CorvaneWangYeJieXiLei finder;
  const CWString count = finder.FindElement(page, selector, -1);
  const int32_t found = finder.Results.GetCount();
  FUZZ_CHECK(count == CWString::FromInt(found));
  FUZZ_CHECK(finder.PageBytes.Size() == static_cast<size_t>(page.Length()) * 2);
  const int64_t pageBytes = static_cast<int64_t>(page.Length()) * 2;
  for (int32_t i = 0; i < found; ++i) {
    const rg_CorvaneWeiZhiLei& r = finder.Results[i];
    FUZZ_CHECK(r.StartOffset >= 0 && r.StartOffset < r.EndOffset && r.EndOffset <= pageBytes);
    FUZZ_CHECK(r.StartOffset % 2 == 0 && r.EndOffset % 2 == 0);
    FUZZ_CHECK(page[r.StartOffset / 2] == u'<');
    FUZZ_CHECK(finder.ElementText(i).View() ==
               page.View().substr(static_cast<size_t>(r.StartOffset / 2),
                                  static_cast<size_t>((r.EndOffset - r.StartOffset) / 2)));
  }

  const CWString first = finder.FindElement(page, selector, 0);
  FUZZ_CHECK(first.IsEmpty() == (found == 0));
  if (!first.IsEmpty()) {
    FUZZ_CHECK(first[0] == u'<');
    FUZZ_CHECK(page.View().find(first.View()) != std::u16string_view::npos);
  }

  rg_CorvaneWangYeJieXiLei deleter;
  FUZZ_CHECK(deleter.DeleteElements(page, selector, CWString()).Length() <= page.Length());
  return 0;
}
