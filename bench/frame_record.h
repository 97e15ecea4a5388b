#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/text_page.h"
#include "whole_run_keys.h"

namespace quill::bench {

// One wait of the whole run: the page and the cursor as the program left
// them. Stored as the 4000 page bytes, column, row, the shape's high and
// low byte and the kind of key the frame answers: 4005 bytes a frame.
struct FrameRecord {
  TextPage page{};
  std::uint8_t column = 1;
  std::uint8_t row = 1;
  std::uint16_t shape = 0;
  KeyKind kind = KeyKind::kOther;
};

inline constexpr std::size_t kFrameRecordBytes = kPageBytes + 5;

inline bool WriteFrames(const char* path, const std::vector<FrameRecord>& frames) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  for (const FrameRecord& f : frames) {
    const unsigned char tail[5] = {f.column, f.row, static_cast<unsigned char>(f.shape >> 8),
                                   static_cast<unsigned char>(f.shape & 0xFF),
                                   static_cast<unsigned char>(f.kind)};
    std::fwrite(f.page.data(), 1, f.page.size(), file);
    std::fwrite(tail, 1, sizeof tail, file);
  }
  return std::fclose(file) == 0;
}

inline std::vector<FrameRecord> ReadFrames(const char* path) {
  std::vector<FrameRecord> frames;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return frames;
  FrameRecord f;
  unsigned char tail[5];
  while (std::fread(f.page.data(), 1, f.page.size(), file) == f.page.size() &&
         std::fread(tail, 1, sizeof tail, file) == sizeof tail) {
    f.column = tail[0];
    f.row = tail[1];
    f.shape = static_cast<std::uint16_t>(tail[2] << 8 | tail[3]);
    f.kind = static_cast<KeyKind>(tail[4]);
    frames.push_back(f);
  }
  std::fclose(file);
  return frames;
}

}  // namespace quill::bench
