// The JSON reader on any text: it never writes to the text, keeps every name
// and value as raw text of the input, bounds the depth of its tree, and the
// tree survives a trip through a data stream.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/data_stream.h"
#include "fuzz/fuzz_check.h"
#include "services/json_document.h"

namespace {

void CheckTree(const rg_CorvaneJSONJieDian& root, std::u16string_view source) {
  std::vector<std::pair<const rg_CorvaneJSONJieDian*, int>> stack{{&root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    FUZZ_CHECK(depth <= kJsonMaxDepth);
    if (depth > 0) {
      FUZZ_CHECK(source.find(node->name.View()) != std::u16string_view::npos);
      FUZZ_CHECK(source.find(node->value.View()) != std::u16string_view::npos);
    }
    if (node->type == kJsonString) {
      FUZZ_CHECK(!node->value.IsEmpty());
      FUZZ_CHECK(node->value[0] == u'"' || node->value[0] == u'\'');
    }
    if (node->type != kJsonObject && node->type != kJsonArray) FUZZ_CHECK(node->ChildCount() == 0);
    for (const auto& holder : node->children) stack.emplace_back(&holder.node, depth + 1);
  }
}

void CheckStreamTrip(const rg_CorvaneJSONLei& doc) {
  CMemoryStreamDevice out;
  {
    CDataStream stream(&out);
    doc.WriteToStream(&stream);
    FUZZ_CHECK(stream.Flush());
  }
  CMemoryStreamDevice in(out.Bytes());
  CDataStream stream(&in);
  rg_CorvaneJSONLei read;
  read.ReadFromStream(&stream);
  FUZZ_CHECK(stream.Error() == 0);
  FUZZ_CHECK(read.IsEqual(doc));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CWString input = FuzzText(FuzzBytes(data, size));
  CWString text = input;
  rg_CorvaneJSONLei doc;
  const int32_t type = doc.Parse(text);
  FUZZ_CHECK(input.IsEmpty() ? text == u"{}" : text == input);
  FUZZ_CHECK(type == doc.root.type);
  CheckTree(doc.root, text.View());
  doc.GetText(u"");
  doc.GetText(u"[0].a->1[2]");
  CheckStreamTrip(doc);
  return 0;
}
