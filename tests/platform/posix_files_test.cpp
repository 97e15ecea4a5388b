#include "platform/posix_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "support/temp_folder.h"

namespace quill {
namespace {

using testing::TempFolder;

TEST(IoResultFromErrno, HostErrorsAsTheCodesTheProgramReports) {
  struct Case {
    int error;
    IoResult result;
  };
  const Case cases[] = {{0, 0},        {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},
                        {EMFILE, 4},   {ENFILE, 4},  {EACCES, 5},  {EPERM, 5},        {EROFS, 5},
                        {EISDIR, 5},   {ETXTBSY, 5}, {EBUSY, 5},   {EBADF, 6},        {ENOSPC, 101},
                        {EDQUOT, 101}, {EFBIG, 101}, {EIO, 102},   {ENXIO, 102},      {EINVAL, 102}};
  for (const Case& c : cases) EXPECT_EQ(IoResultFromErrno(c.error), c.result) << c.error;
}

std::string ReadAll(PosixFiles& files, FileHandle handle) {
  std::int32_t size = 0;
  EXPECT_EQ(files.Size(handle, size), 0);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(files.Read(handle, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())), 0);
  return bytes;
}

TEST(PosixFiles, OpensTheExactNameFirstThenTheFirstMatchIgnoringCase) {
  TempFolder folder;
  folder.Write("Words.tst", "mixed");
  folder.Write("WORDS.TST", "upper");
  folder.Write("verbs.tst", "lower");
  PosixFiles files(folder.path());
  struct Case {
    const char* name;
    const char* content;
  };
  for (Case c : {Case{"Words.tst", "mixed"}, Case{"WORDS.TST", "upper"}, Case{"words.TST", "upper"},
                 Case{"VERBS.TST", "lower"}}) {
    FileHandle handle = -1;
    ASSERT_EQ(files.Open(c.name, handle), 0) << c.name;
    EXPECT_EQ(ReadAll(files, handle), c.content) << c.name;
    EXPECT_EQ(files.Close(handle), 0);
  }
  EXPECT_FALSE(folder.Exists("VERBS.TST"));  // nothing created
}

TEST(PosixFiles, FailuresAsIoResults) {
  TempFolder folder;
  std::filesystem::create_directory(folder.PathOf("DIR.TST"));
  folder.Write("SHORT.TST", "abc");
  PosixFiles files(folder.path());
  FileHandle handle = -1;
  EXPECT_EQ(files.Open("MISSING.TST", handle), 2);
  EXPECT_EQ(files.Open("../SHORT.TST", handle), 2);
  EXPECT_EQ(files.Open("DIR.TST", handle), 5);
  EXPECT_EQ(files.Open("dir.tst", handle), 5);
  EXPECT_FALSE(folder.Exists("MISSING.TST"));

  ASSERT_EQ(files.Open("SHORT.TST", handle), 0);
  std::array<std::uint8_t, 4> four{};
  EXPECT_EQ(files.Read(handle, four), 100);
  EXPECT_EQ(files.Close(handle), 0);

  PosixFiles nowhere(folder.PathOf("no-such-folder"));
  EXPECT_EQ(nowhere.Open("SHORT.TST", handle), 3);
}

TEST(PosixFiles, WritesAtAPositionUnderALock) {
  TempFolder folder;
  folder.Write("LOG.SCR", "0123456789");
  PosixFiles files(folder.path());
  FileHandle handle = -1;
  ASSERT_EQ(files.Open("log.scr", handle), 0);
  EXPECT_EQ(files.Lock(handle), 0);
  EXPECT_EQ(files.Seek(handle, 8), 0);
  const std::array<std::uint8_t, 4> bytes{'a', 'b', 'c', 'd'};
  EXPECT_EQ(files.Write(handle, bytes), 0);
  std::int32_t at = 0;
  EXPECT_EQ(files.Position(handle, at), 0);
  EXPECT_EQ(at, 12);
  EXPECT_EQ(files.Flush(handle), 0);
  EXPECT_EQ(files.Close(handle), 0);
  EXPECT_EQ(folder.Read("LOG.SCR"), "01234567abcd");
}

TEST(PosixDirectory, ListsTestFilesByNameWithoutRegardToCaseAsStored) {
  TempFolder folder;
  for (const char* name : {"zeta.TST", "Alpha.tst", "beta.Tst", "B2.TST", "12345678.TST", "123456789.TST",
                           "a-b.TST", ".TST", "notes.txt", "alpha.tst.bak", "TST"})
    folder.Write(name, "");
  std::filesystem::create_directory(folder.PathOf("DIR.TST"));
  PosixDirectory directory(folder.path());
  std::vector<std::string> listed;
  SearchRecord record;
  for (bool found = directory.FindFirst("*.TST", record); found; found = directory.FindNext(record))
    listed.emplace_back(record.Name());
  EXPECT_EQ(listed,
            (std::vector<std::string>{"12345678.TST", "Alpha.tst", "B2.TST", "beta.Tst", "zeta.TST"}));
  EXPECT_FALSE(directory.FindNext(record));

  TempFolder empty;
  empty.Write("x.dat", "");
  PosixDirectory none(empty.path());
  EXPECT_FALSE(none.FindFirst("*.TST", record));
}

}  // namespace
}  // namespace quill
