#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/io_result.h"
#include "platform/key.h"
#include "platform/text_page.h"

namespace quill {

// The video side: the mode byte the machine started in, the text mode and
// the page memory that everything is drawn into.
class Display {
 public:
  virtual ~Display() = default;
  virtual std::uint8_t VideoModeByte() = 0;
  // Enters 80x25 text mode 3 or 7: the page is cleared and the cursor takes
  // the mode's default shape.
  virtual void SetTextMode(std::uint8_t mode) = 0;
  virtual TextPage& Page() = 0;
  // The console's normal attribute as the process found it, from which the
  // screen takes its clear attribute: a terminal has no cell to read it
  // from and gives white on black (07h); the scripted platform may give
  // any other, which is how the rule that derives the clear one is tested.
  virtual std::uint8_t StartAttribute() = 0;
};

// Keys, cursor, pauses and the speaker. The program draws only into the
// page and never asks for it to be shown: a host console presents the page
// (and the cursor) before every wait, that is before each key read that has
// no key waiting, each pause and each tone, so what the student sees while
// the program waits is always the page as drawn.
class Console {
 public:
  virtual ~Console() = default;
  // One key, waiting for it. A keyboard break (Ctrl-C) ends the process
  // here with exit code 255.
  virtual Key ReadKey() = 0;
  virtual bool KeyReady() = 0;
  virtual void PlaceCursor(CursorPos pos) = 0;
  virtual CursorPos CursorPosition() = 0;
  // Where the student's attention belongs now: the first cell of what to
  // read, such as the highlighted item or the question. It changes nothing
  // on the page; a host may rest its hidden cursor there for a screen
  // reader that follows the cursor. Holds until the next call.
  virtual void SetFocus(CursorPos pos) { (void)pos; }
  virtual std::uint16_t CursorShape() = 0;
  virtual void SetCursorShape(std::uint16_t shape) = 0;
  // Waits; keys typed meanwhile stay queued.
  virtual void Pause(int milliseconds) = 0;
  virtual void SpeakerOn(int hertz) = 0;
  virtual void SpeakerOff() = 0;
};

using FileHandle = int;

// The name of one entry of the spool folder QUILL.SPL: 16 hex digits of
// the moment it was made, in nanoseconds, a '-', 8 of the process id and
// ".RUN", so that names sort in the order the entries were made.
struct SpoolName {
  static constexpr std::size_t kLength = 29;
  std::array<char, kLength + 1> name{};  // zero-terminated; empty before the first
  std::string_view Name() const { return {name.data()}; }
};

enum class FileAccess { kRead, kReadWrite };

// Record files in the current folder: existing regular files, never
// created. Names are matched without regard to case.
class Files {
 public:
  virtual ~Files() = default;
  // Opens the file for reading, or for reading and writing. Only a regular
  // file of the folder itself is opened: a symbolic link, a folder, a FIFO,
  // a device or a socket of that name gives 5, and opening never waits.
  virtual IoResult Open(std::string_view name, FileAccess access, FileHandle& handle) = 0;
  // A read or write that moves fewer bytes than asked gives 100 or 101.
  virtual IoResult Read(FileHandle handle, std::span<std::uint8_t> bytes) = 0;
  virtual IoResult Write(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;
  virtual IoResult Seek(FileHandle handle, std::int64_t offset) = 0;
  virtual IoResult Size(FileHandle handle, std::int64_t& size) = 0;
  // Takes an exclusive lock on the whole file if no other holder has one,
  // without waiting: 33 while another holds it. Released by Close.
  virtual IoResult TryLock(FileHandle handle) = 0;
  // Makes what was written durable.
  virtual IoResult Flush(FileHandle handle) = 0;
  virtual IoResult Close(FileHandle handle) = 0;
  // Cuts the file back to `size` bytes, as after a write that stored only
  // part of a record.
  virtual IoResult Truncate(FileHandle handle, std::int64_t size) = 0;
  // The largest size in bytes that this process may make a file
  // (RLIMIT_FSIZE); kNoFileSizeLimit when there is none.
  virtual std::int64_t FileSizeLimit() = 0;
  static constexpr std::int64_t kNoFileSizeLimit = INT64_MAX;

  // The spool folder QUILL.SPL beside the logs, where a finished run waits
  // when the logs cannot take it at once. Without the folder each gives 2
  // (or false).
  //
  // Makes a new entry holding `bytes`, durable (the file and the folder
  // flushed) before it is seen under its name: an entry is whole or absent.
  virtual IoResult SpoolCreate(std::span<const std::uint8_t> bytes) {
    (void)bytes;
    return io::kFileNotFound;
  }
  // The first entry whose name sorts after `name` (after none when it is
  // empty), into `name`; false when there is none.
  virtual bool SpoolNext(SpoolName& name) {
    (void)name;
    return false;
  }
  // Opens an entry for reading and writing, as Open does a file.
  virtual IoResult SpoolOpen(const SpoolName& name, FileHandle& handle) {
    (void)name;
    (void)handle;
    return io::kFileNotFound;
  }
  virtual IoResult SpoolRemove(const SpoolName& name) {
    (void)name;
    return io::kFileNotFound;
  }
};

// One file name found by a directory search, as listed: "NAME.EXT".
struct SearchRecord {
  std::array<char, 13> name{};  // zero-terminated
  std::string_view Name() const { return {name.data()}; }
};

// Lists the ordinary files of the current folder that match "*.EXT", in a
// stable order, by name without regard to case.
class Directory {
 public:
  virtual ~Directory() = default;
  virtual bool FindFirst(std::string_view pattern, SearchRecord& record) = 0;
  virtual bool FindNext(SearchRecord& record) = 0;
};

struct Date {
  int year = 1980;
  int month = 1;
  int day = 1;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// A moment in Coordinated Universal Time, to the second.
struct UtcTime {
  Date date;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time of day, as the status line shows them.
  virtual Date Today() = 0;
  virtual TimeOfDay Now() = 0;
  // The same moment in UTC, for what is logged.
  virtual UtcTime UtcNow() = 0;
};

class Process {
 public:
  virtual ~Process() = default;
  // Ends the process with the exit code; never returns.
  [[noreturn]] void End(int exitCode) {
    EndProcess(exitCode);
    std::abort();
  }

  // Work that must not be cut short, such as recording a finished test:
  // from HoldEnd to ReleaseEnd a hang-up, a keyboard break or any signal
  // from outside that would end the process is held instead of ending it
  // at once. Once one is held nobody is taken to be at the keys: a key read gives Esc at once
  // and no key is ready, so the work runs to its end; pauses keep their
  // length. A platform whose process nothing outside can end holds nothing.
  virtual void HoldEnd() {}
  // Ends the process as the request held since HoldEnd would have; returns
  // when none came.
  virtual void ReleaseEnd() {}

  // True when the process runs with rights beyond its caller's, as a class
  // install's set-group-ID program does: it may then read files that the
  // student may not, and must not show them what the teacher keeps back.
  virtual bool Privileged() { return false; }

 protected:
  virtual void EndProcess(int exitCode) = 0;
};

// Everything the program reaches outside itself.
struct Platform {
  Display& display;
  Console& console;
  Files& files;
  Directory& directory;
  Clock& clock;
  Process& process;
};

}  // namespace quill
