// The settings store loading any file (the first byte picks the load mode):
// its content keeps whole code units, a converted file starts with the
// byte-order mark, the keys list without harm, and a value written is the
// value read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "services/settings_store.h"

namespace {

// A folder of its own for the file and the data folder the store may read.
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/lumitra_fuzz_settings_XXXXXX";
    const char* made = mkdtemp(name);
    FUZZ_CHECK(made != nullptr);
    setenv("LUMITRA_HOME", made, 1);
    return std::string(made);
  }();
  return folder;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
  FUZZ_CHECK(std::fclose(f) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t mode = data[0] % 3;
  const std::string path = Folder() + "/settings.ini";
  WriteFile(path, data + 1, size - 1);

  rg_CorvanePeiZhiLei store;
  store.Load(CWString::FromUtf8(path), mode);
  FUZZ_CHECK(store.content.Size() >= 2 && store.content.Size() % 2 == 0);
  if (mode == rg_CorvanePeiZhiJiLei::kLoadConvert) {
    FUZZ_CHECK(store.content.View().substr(0, 2) == "\xFF\xFE");
  }

  rg_WenBenShuZuLei keys;
  store.ListSettingKeys(keys, CWString(), CWString(), CWString(), CWString(), CWString());
  store.ReadValue(u"设置", u"key", u"none");

  FUZZ_CHECK(store.WriteValue(u"设置", u"键", u"值 1") == 0);
  FUZZ_CHECK(store.ReadValue(u"设置", u"键", u"none") == u"值 1");
  FUZZ_CHECK(store.WriteValue(u"设置", u"键", u"") == 0);
  FUZZ_CHECK(store.ReadValue(u"设置", u"键", u"none") == u"");
  return 0;
}
