/*
 * Runs the POSIX file and directory classes on real temporary folders and checks the result codes
 * they give back. A test usually fills a folder, builds the object on its path, opens a file by
 * name into a handle and passes that handle to the later calls until it is closed. Names are
 * matched without regard to case, and special files are made with system calls to see them
 * refused. One test forks a second process, because a lock has to be held by somebody else to be
 * refused.
 */
#include "platform/posix_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
  // Several host errors fold into one code, so the table holds the whole mapping that callers may
  // rely on: a full disk, a used-up quota and a file grown too big all count as a short write. The
  // error number is printed on failure, as the codes alone would not tell the rows apart.
  const Case cases[] = {{0, io::kOk},
                        {ENOENT, io::kFileNotFound},
                        {ENOTDIR, io::kPathNotFound},
                        {ENAMETOOLONG, io::kPathNotFound},
                        {ESTALE, io::kPathNotFound},
                        {ENOMEDIUM, io::kPathNotFound},
                        {EMFILE, io::kTooManyOpenFiles},
                        {ENFILE, io::kTooManyOpenFiles},
                        {EACCES, io::kAccessDenied},
                        {EPERM, io::kAccessDenied},
                        {EROFS, io::kAccessDenied},
                        {EISDIR, io::kAccessDenied},
                        {ETXTBSY, io::kAccessDenied},
                        {EBUSY, io::kAccessDenied},
                        {ELOOP, io::kAccessDenied},
                        {ENXIO, io::kAccessDenied},
                        {EBADF, io::kInvalidHandle},
                        {ENOSPC, io::kShortWrite},
                        {EDQUOT, io::kShortWrite},
                        {EFBIG, io::kShortWrite},
                        {EIO, io::kDiskError},
                        {EINVAL, io::kDiskError}};
  for (const Case& c : cases) EXPECT_EQ(IoResultFromErrno(c.error), c.result) << c.error;
}

// Asks for the size and then reads that many bytes from the current position, so the handle must
// be freshly opened; after an earlier read or seek the same count would run past the end.
std::string ReadAll(PosixFiles& files, FileHandle handle) {
  std::int64_t size = 0;
  EXPECT_EQ(files.Size(handle, size), io::kOk);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(files.Read(handle, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())),
            io::kOk);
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
  // The first two names exist exactly and must win over their twin. "words.TST" matches both files
  // only without regard to case, and WORDS.TST is wanted, which comes first in byte order: 'O' is
  // 4Fh and 'o' 6Fh.
  for (Case c : {Case{"Words.tst", "mixed"}, Case{"WORDS.TST", "upper"}, Case{"words.TST", "upper"},
                 Case{"VERBS.TST", "lower"}}) {
    FileHandle handle = -1;
    ASSERT_EQ(files.Open(c.name, FileAccess::kRead, handle), io::kOk) << c.name;
    EXPECT_EQ(ReadAll(files, handle), c.content) << c.name;
    EXPECT_EQ(files.Close(handle), io::kOk);
  }
  EXPECT_FALSE(folder.Exists("VERBS.TST"));  // nothing created
}

TEST(PosixFiles, FailuresAsIoResults) {
  TempFolder folder;
  std::filesystem::create_directory(folder.PathOf("DIR.TST"));
  folder.Write("SHORT.TST", "abc");
  PosixFiles files(folder.path());
  FileHandle handle = -1;
  // Opening for writing does not create a missing file; the check of the folder below confirms it.
  EXPECT_EQ(files.Open("MISSING.TST", FileAccess::kReadWrite, handle), io::kFileNotFound);
  EXPECT_EQ(files.Open("../SHORT.TST", FileAccess::kRead, handle), io::kFileNotFound);
  EXPECT_FALSE(folder.Exists("MISSING.TST"));

  ASSERT_EQ(files.Open("SHORT.TST", FileAccess::kRead, handle), io::kOk);
  // One byte more than the file holds: three bytes read into a buffer of four is an error, not a
  // success with a smaller count.
  std::array<std::uint8_t, 4> four{};
  EXPECT_EQ(files.Read(handle, four), io::kShortRead);
  EXPECT_EQ(files.Close(handle), io::kOk);

  // A missing folder does not stop the object from being built; it is reported by the open, with a
  // code other than that of a missing name.
  PosixFiles nowhere(folder.PathOf("no-such-folder"));
  EXPECT_EQ(nowhere.Open("SHORT.TST", FileAccess::kRead, handle), io::kPathNotFound);
}

// Only a regular file of the folder itself is opened; whatever else has
// the name is refused with 5 at once, for reading as for writing.
TEST(PosixFiles, OnlyARegularFileOfTheFolderIsOpened) {
  TempFolder folder, elsewhere;
  elsewhere.Write("REAL.SCR", "elsewhere");
  folder.Write("OWN.SCR", "own");
  std::filesystem::create_directory(folder.PathOf("DIR.TST"));
  // Three kinds of link: to a regular file in another folder, to a device, and to a regular file
  // of this same folder. Even the last is refused, so it is the link itself that counts and not
  // its target.
  std::filesystem::create_symlink(elsewhere.PathOf("REAL.SCR"), folder.PathOf("LINK.SCR"));
  std::filesystem::create_symlink("/dev/null", folder.PathOf("NULL.SCR"));
  std::filesystem::create_symlink("OWN.SCR", folder.PathOf("NEAR.SCR"));
  // A plain open of a FIFO for reading waits until a writer comes, so an implementation that
  // opened first and looked later could hang the test here.
  ASSERT_EQ(mkfifo(folder.PathOf("FIFO.TST").c_str(), 0666), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = folder.PathOf("SOCK.TST");
  // The socket address holds its path in a short fixed array, so a long temporary path has to stop
  // the test before the copy, which also takes the closing null.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  PosixFiles files(folder.path());
  // The lower-case names reach the same entries by way of the match that ignores case, which must
  // not get round the refusal.
  for (const char* name :
       {"DIR.TST", "dir.tst", "LINK.SCR", "link.scr", "NULL.SCR", "NEAR.SCR", "FIFO.TST", "SOCK.TST"}) {
    for (FileAccess access : {FileAccess::kRead, FileAccess::kReadWrite}) {
      FileHandle handle = -1;
      EXPECT_EQ(files.Open(name, access, handle), io::kAccessDenied) << name;
    }
  }
  close(sock);
  EXPECT_EQ(elsewhere.Read("REAL.SCR"), "elsewhere");

  // A test that may only be read opens for reading; the score log is opened
  // for writing too, and a read-only one refused.
  folder.Write("RO.TST", "read me");
  std::filesystem::permissions(folder.PathOf("RO.TST"), std::filesystem::perms::owner_read);
  FileHandle handle = -1;
  ASSERT_EQ(files.Open("RO.TST", FileAccess::kRead, handle), io::kOk);
  EXPECT_EQ(ReadAll(files, handle), "read me");
  EXPECT_EQ(files.Close(handle), io::kOk);
  if (geteuid() != 0) {  // root may write whatever the mode says
    EXPECT_EQ(files.Open("RO.TST", FileAccess::kReadWrite, handle), io::kAccessDenied);
  }
}

// A device node named like the log (a copy of /dev/null): refused like
// the rest, not written to.
TEST(PosixFiles, ADeviceNamedLikeTheLogIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: only root may make a device node";
  TempFolder folder;
  // Device 1,3 is the null device on Linux: a write let through would seem to succeed and its data
  // would be lost.
  ASSERT_EQ(mknod(folder.PathOf("QUILL.SCR").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  PosixFiles files(folder.path());
  FileHandle handle = -1;
  EXPECT_EQ(files.Open("QUILL.SCR", FileAccess::kReadWrite, handle), io::kAccessDenied);
}

// The current folder removed from under the program: the folder is
// reported, not the name.
TEST(PosixFiles, AFolderThatHasGoneIsPathNotFound) {
  TempFolder parent;
  const std::string gone = parent.PathOf("class");
  std::filesystem::create_directory(gone);
  // Both objects are built while the folder still exists, so its loss has to be noticed at the
  // time of each call.
  PosixFiles files(gone);
  PosixDirectory directory(gone);
  std::filesystem::remove(gone);
  FileHandle handle = -1;
  EXPECT_EQ(files.Open("QUILL.SCR", FileAccess::kReadWrite, handle), io::kPathNotFound);
  EXPECT_EQ(files.Open("ALGEBRA1.TST", FileAccess::kRead, handle), io::kPathNotFound);
  SearchRecord record;
  // The search answers only yes or no, so a lost folder looks the same here as one without
  // matches.
  EXPECT_FALSE(directory.FindFirst("*.TST", record));
}

// Sizes and positions past 4 GiB, in a sparse file.
TEST(PosixFiles, SizesAndPositionsPastFourGibibytes) {
  TempFolder folder;
  folder.Write("BIG.SCR", "");
  // The 4 is 64 bits wide before the shift, as a plain int would overflow. The sum is 4294967477;
  // cut to 32 bits it would be 181, so a narrow size or position shows up at once.
  constexpr std::int64_t kBeyond = (std::int64_t{4} << 30) + 181;
  std::filesystem::resize_file(folder.PathOf("BIG.SCR"), static_cast<std::uintmax_t>(kBeyond));
  PosixFiles files(folder.path());
  FileHandle handle = -1;
  ASSERT_EQ(files.Open("BIG.SCR", FileAccess::kReadWrite, handle), io::kOk);
  std::int64_t size = 0;
  ASSERT_EQ(files.Size(handle, size), io::kOk);
  EXPECT_EQ(size, kBeyond);
  // Seeks to the very end, so the two bytes written there lengthen the file by exactly two.
  ASSERT_EQ(files.Seek(handle, kBeyond), io::kOk);
  const std::array<std::uint8_t, 2> bytes{'o', 'k'};
  EXPECT_EQ(files.Write(handle, bytes), io::kOk);
  EXPECT_EQ(files.Size(handle, size), io::kOk);
  EXPECT_EQ(size, kBeyond + 2);
  EXPECT_EQ(files.Close(handle), io::kOk);
}

// The lock is taken or refused at once: 33 while another process holds it.
TEST(PosixFiles, ALockHeldElsewhereIsRefusedWithoutWaiting) {
  TempFolder folder;
  folder.Write("QUILL.SCR", "");
  // The first pipe tells the parent that the lock is held, the second tells the child to let go,
  // so the test depends on no timing.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t holder = fork();
  if (holder == 0) {
    // The child opens the file for itself, so that the lock belongs to its own process. It leaves
    // by _exit, which skips the exit handlers and buffered output copied from the parent.
    PosixFiles own(folder.path());
    FileHandle held = -1;
    if (own.Open("QUILL.SCR", FileAccess::kReadWrite, held) != io::kOk || own.TryLock(held) != io::kOk)
      _exit(1);
    char byte = 'x';
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  PosixFiles files(folder.path());
  FileHandle handle = -1;
  ASSERT_EQ(files.Open("QUILL.SCR", FileAccess::kReadWrite, handle), io::kOk);
  EXPECT_EQ(files.TryLock(handle), io::kLockViolation);
  (void)!write(release[1], &byte, 1);
  // The child's end is awaited before the second try, since its lock goes with it. Status 0 also
  // proves that it had opened and locked the file.
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(status, 0);
  // The handle that was refused can be used again for another try.
  EXPECT_EQ(files.TryLock(handle), io::kOk);
  EXPECT_EQ(files.Close(handle), io::kOk);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST(PosixFiles, WritesAtAPositionUnderALock) {
  TempFolder folder;
  folder.Write("LOG.SCR", "0123456789");
  PosixFiles files(folder.path());
  FileHandle handle = -1;
  ASSERT_EQ(files.Open("log.scr", FileAccess::kReadWrite, handle), io::kOk);
  EXPECT_EQ(files.TryLock(handle), io::kOk);
  // Position 8 of ten bytes: 'a' and 'b' replace '8' and '9', 'c' and 'd' are added, and the file
  // ends at twelve bytes.
  EXPECT_EQ(files.Seek(handle, 8), io::kOk);
  const std::array<std::uint8_t, 4> bytes{'a', 'b', 'c', 'd'};
  EXPECT_EQ(files.Write(handle, bytes), io::kOk);
  EXPECT_EQ(files.Flush(handle), io::kOk);
  EXPECT_EQ(files.Close(handle), io::kOk);
  EXPECT_EQ(folder.Read("LOG.SCR"), "01234567abcd");
}

TEST(PosixDirectory, ListsTestFilesByNameWithoutRegardToCaseAsStored) {
  TempFolder folder;
  // Of these only names with the right extension and one to eight plain characters before it are
  // wanted: nine digits are too many, a hyphen is not accepted, and ".TST" has nothing before its
  // dot.
  for (const char* name : {"zeta.TST", "Alpha.tst", "beta.Tst", "B2.TST", "12345678.TST", "123456789.TST",
                           "a-b.TST", ".TST", "notes.txt", "alpha.tst.bak", "TST"})
    folder.Write(name, "");
  // The folder, the link and the FIFO have fitting names but are not regular files, so they must
  // be missing from the list.
  std::filesystem::create_directory(folder.PathOf("DIR.TST"));
  std::filesystem::create_symlink("zeta.TST", folder.PathOf("LINK.TST"));
  ASSERT_EQ(mkfifo(folder.PathOf("FIFO.TST").c_str(), 0666), 0);
  PosixDirectory directory(folder.path());
  std::vector<std::string> listed;
  SearchRecord record;
  for (bool found = directory.FindFirst("*.TST", record); found; found = directory.FindNext(record))
    listed.emplace_back(record.Name());
  // Names keep their stored case, and B2 comes before beta because '2' sorts before 'e'.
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
