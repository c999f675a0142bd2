// Data stream reads of any bytes (the first byte picks what is read): a read
// allocates no more than the stream holds (libFuzzer's allocation limit
// catches the rest), and what a read gives is written and read again
// unchanged. Classes of 32-bit fields and texts only write back the very
// bytes they consumed (narrower fields are stored as 32 bits and cut).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/data_stream.h"
#include "base/object_array.h"
#include "fuzz/fuzz_check.h"
#include "services/json_document.h"
#include "text/finder_records.h"

namespace {

template <class T>
std::vector<uint8_t> Written(const T& value) {
  CMemoryStreamDevice out;
  {
    CDataStream writer(&out);
    value.WriteToStream(&writer);
    FUZZ_CHECK(writer.Flush());
  }
  return out.Bytes();
}

template <class T>
void CheckRead(const uint8_t* data, size_t size, bool exact) {
  CMemoryStreamDevice in(std::vector<uint8_t>(data, data + size));
  CDataStream stream(&in);
  T value;
  value.ReadFromStream(&stream);
  if (stream.Error() != 0) return;
  const size_t consumed = size - in.Remaining();

  const std::vector<uint8_t> written = Written(value);
  if (exact) FUZZ_CHECK(written == std::vector<uint8_t>(data, data + consumed));
  CMemoryStreamDevice again(written);
  CDataStream reread(&again);
  T copy;
  copy.ReadFromStream(&reread);
  FUZZ_CHECK(reread.Error() == 0 && again.Remaining() == 0);
  FUZZ_CHECK(copy.IsEqual(value));
  FUZZ_CHECK(Written(copy) == written);
}

// A run of texts and integers, as the plain records store them.
void CheckTexts(const uint8_t* data, size_t size) {
  CMemoryStreamDevice in(std::vector<uint8_t>(data, data + size));
  CDataStream stream(&in);
  CMemoryStreamDevice out;
  CDataStream writer(&out);
  for (int i = 0; stream.Error() == 0; ++i) {
    if (i % 2 == 0) {
      CWString text;
      if (stream.Read(text)) writer.Write(text);
    } else {
      int64_t number = 0;
      if (stream.Read(number)) writer.Write(number);
    }
  }
  FUZZ_CHECK(writer.Flush());
  FUZZ_CHECK(out.Bytes().size() <= size);
  FUZZ_CHECK(out.Bytes() == std::vector<uint8_t>(data, data + out.Bytes().size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 4) {
    case 0:
      CheckRead<rg_CorvaneJSONLei>(data + 1, size - 1, false);
      break;
    case 1:
      CheckRead<rg_CorvaneJSONJieDian>(data + 1, size - 1, true);
      break;
    case 2:
      CheckRead<CObjectArray<rg_CorvaneWeiZhiLei>>(data + 1, size - 1, true);
      break;
    default:
      CheckTexts(data + 1, size - 1);
      break;
  }
  return 0;
}
