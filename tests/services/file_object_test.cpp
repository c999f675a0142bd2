/*
 * Opens a temporary file, clones the object and checks through the raw descriptor that the file
 * stays open until its last holder lets go.
 */
#include "services/file_object.h"

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>

#include "tests/common/test_env.h"

TEST(FileObjectTest, CopiesShareOneOpenFileUntilTheLastIsReleased) {
  std::string path = MakeTempDir() + "/f.txt";
  rg_CorvaneWenJianDouXieLei file;
  ASSERT_TRUE(file.Open(CWString::FromUtf8(path), O_RDWR | O_CREAT, 0600));
  int fd = file.Descriptor();
  ASSERT_GE(fd, 0);

  std::unique_ptr<CBaseObject> clone(file.Clone());
  auto* copy = static_cast<rg_CorvaneWenJianDouXieLei*>(clone.get());
  EXPECT_TRUE(copy->IsEqual(file));
  EXPECT_EQ(copy->Descriptor(), fd);
  EXPECT_TRUE(copy->IsKindOf(rg_WenJianDouXieLei::ClassInfo()));
  EXPECT_EQ(rg_CorvaneWenJianDouXieLei::ClassInfo().Name(),
            "rg_CorvaneMingLingJi_ChangYongJiChengLei::rg_CorvaneWenJianDouXieLei");

  // Opening the same path again makes a separate open file, so equality follows the open file and
  // not the path.
  rg_CorvaneWenJianDouXieLei other;
  ASSERT_TRUE(other.Open(CWString::FromUtf8(path), O_RDONLY));
  EXPECT_FALSE(other.IsEqual(file));

  file.Reset();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_NE(fcntl(fd, F_GETFD), -1);  // the copy still holds it
  copy->Close();
  // F_GETFD fails once a descriptor is closed. Nothing may be opened in between, since the number
  // could be reused.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);

  EXPECT_FALSE(file.Open(u"/nonexistent/dir/f.txt", O_RDONLY));
  EXPECT_FALSE(file.IsOpen());
}
