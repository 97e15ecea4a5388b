#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quill::tool {

// A log of fixed-size records read front to back in large reads, one
// record at a time, so that a log of any size is read in the same small
// memory. What it reads is the log as it stood when opened: records
// appended later wait for the next command, and every pass over it (see
// Rewind) sees the same records. No lock is taken: an append that the
// program makes is one whole record or, while it is being made, a tail that
// is left out.
class RecordFile {
 public:
  // How the file was found when opened.
  enum class Opened {
    kOk,
    kFailed,          // errno in error()
    kNotRegularFile,  // a folder, FIFO, device or socket: not read
  };

  RecordFile(std::size_t recordSize, std::size_t bufferBytes = std::size_t{1} << 20);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  Opened Open(const std::string& path);
  int error() const { return error_; }

  // Whole records and the bytes of a last partial one, at the open.
  std::uint64_t records() const { return records_; }
  std::uint64_t tornBytes() const { return tornBytes_; }
  // The partial tail belongs to an append still being made: a writer held
  // the log's lock, or the log grew, when it was looked at.
  bool writeInProgress() const { return writeInProgress_; }

  // The next record's bytes (recordSize of them, valid until the next
  // call), or null after the last; a read error ends the records early
  // with error() set.
  const std::uint8_t* Next();
  // The 1-based number of the record Next gave last.
  std::uint64_t number() const { return number_; }
  // Back before the first record.
  void Rewind();

 private:
  bool Refill();

  std::size_t recordSize_;
  std::size_t bufferBytes_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  int fd_ = -1;
  int error_ = 0;
  std::uint64_t records_ = 0;
  std::uint64_t tornBytes_ = 0;
  bool writeInProgress_ = false;

  std::uint64_t number_ = 0;
  std::uint64_t offset_ = 0;       // of the file, where the next read starts
  std::size_t at_ = 0;             // in the buffer: the next record
  std::size_t held_ = 0;           // bytes in the buffer
  std::uint64_t zeroRecords_ = 0;  // whole records of a hole still to give
};

}  // namespace quill::tool
