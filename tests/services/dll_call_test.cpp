/*
 * Calls real C library functions through the dynamic library object and compares the results with
 * what C defines. The order is Load, then GetProc with the argument count, then Call;
 * moduleHandle, procAddress and argCount carry the state between these steps. Arguments and
 * results travel as integers, so pointers go through P. When a step fails, the later ones do
 * nothing and Call returns 0.
 */
#include "services/dll_call.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/data_stream.h"

namespace {

using Dll = rg_Lei_DongTaiDiaoYongDLL;

constexpr char16_t kLibc[] = u"libc.so.6";

intptr_t P(const void* p) { return reinterpret_cast<intptr_t>(p); }

int CompareLongs(const void* a, const void* b) {
  // Comparing instead of subtracting avoids overflow and the narrowing of a long difference to
  // int.
  long x = *static_cast<const long*>(a), y = *static_cast<const long*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Neither step is checked here, so a failed lookup comes back as an object with procAddress 0,
// which the failure tests need.
Dll Bound(const char16_t* proc, int32_t args) {
  Dll dll;
  dll.Load(kLibc);
  dll.GetProc(proc, args);
  return dll;
}

}  // namespace

TEST(DllCallTest, CallsLibraryFunctionsWithZeroToFiveArguments) {
  // errno belongs to the thread, so the addresses agree only when the function runs on the calling
  // thread.
  EXPECT_EQ(Bound(u"__errno_location", 0).Call(), P(&errno));
  EXPECT_EQ(Bound(u"labs", 1).Call(-5), 5);
  const char text[] = "hello, world";
  EXPECT_EQ(Bound(u"strlen", 1).Call(P(text)), 12);
  EXPECT_EQ(Bound(u"strchr", 2).Call(P(text), 'w'), P(text + 7));
  EXPECT_EQ(Bound(u"memchr", 3).Call(P(text), 'o', 12), P(text + 4));
  char copy[16] = {};
  // memccpy stops after copying the comma at index 5, so it returns copy + 6. The zeroed array
  // supplies the terminator for the string comparison.
  EXPECT_EQ(Bound(u"memccpy", 4).Call(P(copy), P(text), ',', 12), P(copy + 6));
  EXPECT_STREQ(copy, "hello,");
  const long sorted[] = {2, 3, 5, 7, 11, 13};
  const long key = 7;
  EXPECT_EQ(
      Bound(u"bsearch", 5)
          .Call(P(&key), P(sorted), 6, sizeof(long), reinterpret_cast<intptr_t>(&CompareLongs)),
      P(&sorted[3]));
}

TEST(DllCallTest, NothingIsCalledWithoutAFunctionOrWithTooManyArguments) {
  Dll empty;
  EXPECT_EQ(empty.Call(1, 2, 3, 4, 5), 0);

  // Without a library nothing is looked up, not even among the program's
  // own libraries.
  Dll unloaded;
  unloaded.GetProc(u"labs", 1);
  EXPECT_EQ(unloaded.procAddress, 0);
  // The argument count is stored even though the lookup found nothing.
  EXPECT_EQ(unloaded.argCount, 1);
  EXPECT_EQ(unloaded.Call(-5), 0);

  Dll missing = Bound(u"no_such_function_here", 1);
  EXPECT_NE(missing.moduleHandle, 0);
  EXPECT_EQ(missing.procAddress, 0);
  EXPECT_EQ(missing.Call(-5), 0);

  // abort would end the test program if it were called.
  for (int32_t count : {6, -1}) {
    // The lookup succeeds for both counts, so it is Call that turns down anything outside 0 to 5.
    Dll tooMany = Bound(u"abort", count);
    EXPECT_NE(tooMany.procAddress, 0);
    EXPECT_EQ(tooMany.Call(), 0);
  }
}

TEST(DllCallTest, LoadKeepsTheFirstLibraryAndFailsQuietly) {
  Dll dll;
  dll.Load(kLibc);
  intptr_t first = dll.moduleHandle;
  ASSERT_NE(first, 0);
  dll.Load(u"libm.so.6");
  EXPECT_EQ(dll.moduleHandle, first);
  EXPECT_EQ(dll.dllName, kLibc);

  Dll bad;
  bad.Load(u"/nonexistent/libnothing.so");
  EXPECT_EQ(bad.moduleHandle, 0);
  // The name is kept even when the library could not be opened.
  EXPECT_EQ(bad.dllName, u"/nonexistent/libnothing.so");
  bad.GetProc(u"labs", 1);
  EXPECT_EQ(bad.Call(-5), 0);

  Dll unnamed;
  unnamed.Load(CWString());
  EXPECT_EQ(unnamed.moduleHandle, 0);

  dll.GetProc(u"labs", 1);
  // Free clears the function address along with the handle, so a later Call returns 0 instead of
  // jumping into a released library.
  dll.Free();
  EXPECT_EQ(dll.moduleHandle, 0);
  EXPECT_EQ(dll.procAddress, 0);
  EXPECT_EQ(dll.Call(-5), 0);
}

TEST(DllCallTest, StandardOperationsCopyTheHandlesAsNumbers) {
  Dll dll = Bound(u"labs", 1);
  EXPECT_EQ(Dll::ClassInfo().Name(), "rg_CorvaneMingLingJi_API::rg_Lei_DongTaiDiaoYongDLL");
  std::unique_ptr<CBaseObject> clone(dll.Clone());
  auto* copy = static_cast<Dll*>(clone.get());
  EXPECT_TRUE(copy->IsEqual(dll));
  EXPECT_EQ(copy->Call(-9), 9);

  CMemoryStreamDevice device;
  {
    CDataStream out(&device);
    dll.WriteToStream(&out);
    out.Flush();
  }
  Dll read;
  CMemoryStreamDevice in(device.Bytes());
  CDataStream stream(&in);
  read.ReadFromStream(&stream);
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_TRUE(read.IsEqual(dll));

  // Two bytes are missing at the end, so the last value cannot be read whole.
  std::vector<uint8_t> cut(device.Bytes().begin(), device.Bytes().end() - 2);
  CMemoryStreamDevice shortIn(cut);
  CDataStream shortStream(&shortIn);
  Dll partial;
  partial.ReadFromStream(&shortStream);
  EXPECT_EQ(shortStream.Error(), CDataStream::kReadError);

  copy->Reset();
  EXPECT_TRUE(copy->IsEqual(Dll()));
  EXPECT_FALSE(copy->IsEqual(dll));
}
