// The frame buffer: what a frame gathers is the same whether it stays in the
// buffer's own small room or moves on into the large storage part way.

#include "platform/host/output_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quill {
namespace {

constexpr std::size_t kSmall = OutputBuffer::kSmallCapacity;

TEST(OutputBuffer, GathersTheSameFrameAcrossTheMoveToLargeStorage) {
  struct Case {
    const char* what;
    std::size_t body;  // bytes appended after the prefix room
  };
  for (const Case& c : {Case{"small", 100}, Case{"filling the small room", kSmall - 13},
                        Case{"one byte past it", kSmall - 12}, Case{"large", 5 * kSmall}}) {
    SCOPED_TRACE(c.what);
    auto large = std::make_unique<OutputBuffer::LargeStorage>();
    OutputBuffer out(*large);
    std::string expected;
    for (int frame = 0; frame < 2; ++frame) {  // the second starts small again
      out.Clear();
      out.Skip(8);
      std::string body;
      for (std::size_t i = 0; i < c.body; ++i) body += static_cast<char>('a' + (i + frame) % 26);
      out.Append(body);
      out.AppendNumber(-1234);
      out.Put(0, "PREFIX!!");
      out.Move(12, 8);  // drops four bytes of the body
      out.Truncate(out.size() - 2);
      expected = "PREFIX!!" + body.substr(4) + "-1234";
      expected.resize(expected.size() - 2);
      EXPECT_EQ(out.view(), expected) << "frame " << frame;
    }
    EXPECT_EQ(large->front() != 0, c.body + 13 > kSmall) << "the large storage is written only when needed";
  }
}

TEST(OutputBuffer, DropsWhatPassesTheLargeStorage) {
  auto large = std::make_unique<OutputBuffer::LargeStorage>();
  OutputBuffer out(*large);
  out.Clear();
  out.Skip(OutputBuffer::kCapacity - 3);
  out.Append("abcdef");
  EXPECT_EQ(out.size(), OutputBuffer::kCapacity);
  EXPECT_EQ(out.view().substr(OutputBuffer::kCapacity - 3), "abc");
}

}  // namespace
}  // namespace quill
