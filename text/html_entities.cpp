/*
 * Joins the raw entity rows into one text table, then parses that finished table into a hash map
 * from name to code. Because the map is derived from the table, it cannot hold a name the table
 * lacks. Both are function-local statics, built once and shared by later calls.
 */
#include "text/html_entities.h"

#include <string_view>
#include <unordered_map>

std::string_view HtmlEntitiesData();

namespace {

// The data file has one row per line; the table joins them with CR LF.
CWString BuildTable() {
  std::string_view data = HtmlEntitiesData();
  CWString table;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    std::string_view row = data.substr(start, end - start);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (!row.empty()) {
      if (!table.IsEmpty()) table += u"\r\n";
      table += CWString::FromUtf8(row);
    }
    start = end + 1;
  }
  return table;
}

// Name -> code, the same answer as looking up "&" name "; &#" in the table.
std::unordered_map<std::u16string, int32_t> BuildIndex(const CWString& table) {
  std::unordered_map<std::u16string, int32_t> index;
  const std::u16string_view t = table.View();
  size_t pos = 0;
  while (pos < t.size()) {
    size_t end = t.find(u"\r\n", pos);
    if (end == std::u16string_view::npos) end = t.size();
    const std::u16string_view row = t.substr(pos, end - pos);
    const size_t sep = row.find(u"; &#");
    if (row.size() > 1 && row[0] == u'&' && sep != std::u16string_view::npos) {
      // In "&lt; &#60;" sep is 3, so the name is the two units "lt" and the code text starts at 7
      // with "60;".
      const CWString code(row.substr(sep + 4));
      // emplace keeps the first row of a repeated name, as a search from the top would.
      index.emplace(std::u16string(row.substr(1, sep - 1)), code.ToInt());
    }
    pos = end + 2;
  }
  return index;
}

}  // namespace

const CWString& HtmlEntityTable() {
  static const CWString table = BuildTable();
  return table;
}

const CWString& g_HtmlEntityTable = HtmlEntityTable();

int32_t HtmlEntityCode(const CWString& name) {
  static const std::unordered_map<std::u16string, int32_t> index = BuildIndex(HtmlEntityTable());
  auto it = index.find(name.Str());
  return it == index.end() ? -1 : it->second;
}
