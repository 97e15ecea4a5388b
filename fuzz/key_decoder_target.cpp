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

// Takes the keys the decoder holds and checks that each is whole: a
// character is never NUL (a terminal's NUL is Ctrl+Space, a named key) and
// a named key always has its scan code.
class KeyReader {
 public:
  // The keys taken; one byte fed or one Expire adds no more than the
  // decoder promises room for.
  std::size_t Drain(KeyDecoder& decoder) {
    std::size_t taken = 0;
    for (; decoder.HasKey(); ++taken) {
      const quill::Key key = decoder.TakeKey();
      FUZZ_CHECK(key.IsCharacter() ? key.character() != 0 : key.scanCode() != 0);
      keys.push_back(key);
    }
    FUZZ_CHECK(taken <= KeyDecoder::kMostKeysPerByte);
    return taken;
  }

  std::vector<quill::Key> keys;
};

void SettleAll(KeyDecoder& decoder, KeyReader& reader, std::int64_t now) {
  for (int i = 0; i < 8 && decoder.Deadline(); ++i) {
    decoder.Expire(*decoder.Deadline());
    reader.Drain(decoder);
  }
  FUZZ_CHECK(!decoder.Deadline());
  decoder.Expire(now + quill::kMaxEscDelayMs + 1);
  reader.Drain(decoder);
  FUZZ_CHECK(!decoder.HasKey());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int escDelayMs = data[0] % (quill::kMaxEscDelayMs + 1);
  ++data;
  --size;

  // With real timings, as they come.
  KeyDecoder timed(escDelayMs);
  KeyReader timedKeys;
  std::int64_t now = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    FUZZ_CHECK(timed.Room() >= KeyDecoder::kMostKeysPerByte);
    timed.Feed(data[i], now);
    if (auto deadline = timed.Deadline()) FUZZ_CHECK(*deadline >= now && *deadline <= now + escDelayMs);
    timedKeys.Drain(timed);
    const std::uint8_t step = data[i + 1];
    now += step & 0x7F;
    if (step & 0x80) {  // the read ends: what the delay has settled comes out
      timed.Expire(now);
      // A deadline already passed would have the console wait for nothing,
      // over and over.
      if (auto deadline = timed.Deadline()) FUZZ_CHECK(*deadline > now);
      timedKeys.Drain(timed);
    }
  }
  SettleAll(timed, timedKeys, now);

  // The same bytes at one instant, in one read and in reads of one byte
  // each: a sequence split over reads decodes as if read at once.
  // (A delay of 0 settles at once, so it is left out here.)
  const int positiveDelayMs = escDelayMs == 0 ? 1 : escDelayMs;
  KeyDecoder atOnce(positiveDelayMs);
  KeyDecoder split(positiveDelayMs);
  KeyReader atOnceKeys;
  KeyReader splitKeys;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    atOnce.Feed(data[i], 0);
    atOnceKeys.Drain(atOnce);
    split.Feed(data[i], 0);
    splitKeys.Drain(split);
    split.Expire(0);
    splitKeys.Drain(split);
  }
  SettleAll(atOnce, atOnceKeys, 0);
  SettleAll(split, splitKeys, 0);
  FUZZ_CHECK(atOnceKeys.keys == splitKeys.keys);
  return 0;
}
