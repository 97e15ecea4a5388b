// The key decoder, fed terminal bytes with the times they arrive, the way
// the terminal console reads them: bytes in reads of a few at a time, the
// Esc delay settled only once a read has been taken whole.
//
// Input: the first byte picks the Esc delay; then pairs of a byte and a
// time step, the step's top bit ending a read after the byte.
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/host/key_decoder.h"

namespace {

using quill::KeyDecoder;

// Takes the codes the decoder holds and checks that an extended key's two
// codes stay together: a 0 is always followed by its scan code.
class CodeReader {
 public:
  // The codes taken; one byte fed or one Expire adds no more than the
  // decoder promises room for.
  std::size_t Drain(KeyDecoder& decoder) {
    std::size_t taken = 0;
    for (; decoder.HasCode(); ++taken) {
      std::uint8_t code = decoder.TakeCode();
      codes.push_back(code);
      afterZero_ = !afterZero_ && code == 0;
    }
    FUZZ_CHECK(taken <= KeyDecoder::kMostCodesPerByte);
    return taken;
  }
  // True when no extended key is waiting for its second code.
  bool Whole() const { return !afterZero_; }

  std::vector<std::uint8_t> codes;

 private:
  bool afterZero_ = false;
};

void SettleAll(KeyDecoder& decoder, CodeReader& reader, std::int64_t now) {
  for (int i = 0; i < 8 && decoder.Deadline(); ++i) {
    decoder.Expire(*decoder.Deadline());
    reader.Drain(decoder);
  }
  FUZZ_CHECK(!decoder.Deadline());
  decoder.Expire(now + quill::kMaxEscDelayMs + 1);
  reader.Drain(decoder);
  FUZZ_CHECK(reader.Whole());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int escDelayMs = data[0] % (quill::kMaxEscDelayMs + 1);
  ++data;
  --size;

  // With real timings, as they come.
  KeyDecoder timed(escDelayMs);
  CodeReader timedCodes;
  std::int64_t now = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    FUZZ_CHECK(timed.Room() >= KeyDecoder::kMostCodesPerByte);
    timed.Feed(data[i], now);
    if (auto deadline = timed.Deadline()) FUZZ_CHECK(*deadline >= now && *deadline <= now + escDelayMs);
    timedCodes.Drain(timed);
    const std::uint8_t step = data[i + 1];
    now += step & 0x7F;
    if (step & 0x80) {  // the read ends: what the delay has settled comes out
      timed.Expire(now);
      // A deadline already passed would have the console wait for nothing,
      // over and over.
      if (auto deadline = timed.Deadline()) FUZZ_CHECK(*deadline > now);
      timedCodes.Drain(timed);
    }
  }
  SettleAll(timed, timedCodes, now);

  // The same bytes at one instant, in one read and in reads of one byte
  // each: a sequence split over reads decodes as if read at once.
  // (A delay of 0 settles at once, so it is left out here.)
  const int positiveDelayMs = escDelayMs == 0 ? 1 : escDelayMs;
  KeyDecoder atOnce(positiveDelayMs);
  KeyDecoder split(positiveDelayMs);
  CodeReader atOnceCodes;
  CodeReader splitCodes;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    atOnce.Feed(data[i], 0);
    atOnceCodes.Drain(atOnce);
    split.Feed(data[i], 0);
    splitCodes.Drain(split);
    split.Expire(0);
    splitCodes.Drain(split);
  }
  SettleAll(atOnce, atOnceCodes, 0);
  SettleAll(split, splitCodes, 0);
  FUZZ_CHECK(atOnceCodes.codes == splitCodes.codes);
  return 0;
}
