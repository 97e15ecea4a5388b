#include "testing/record_append.h"

namespace quill {

AppendResult AppendRecord(Files& files, FileHandle file, std::span<const std::uint8_t> record) {
  const auto recordSize = static_cast<std::int32_t>(record.size());
  // The size is taken under the lock, so no other copy can write between
  // it and this record.
  std::int32_t size = 0;
  AppendResult result;
  result.append = files.Lock(file);
  if (result.append == io::kOk) result.append = files.Size(file, size);
  if (result.append == io::kOk) result.append = files.Seek(file, size / recordSize * recordSize);
  if (result.append == io::kOk) result.append = files.Write(file, record);
  if (result.append == io::kOk) result.append = files.Flush(file);
  result.close = files.Close(file);
  return result;
}

}  // namespace quill
