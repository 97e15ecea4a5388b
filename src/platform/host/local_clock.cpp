/*
 * Reads the system's real-time clock afresh on each call and splits it into local or UTC fields,
 * so a date and a time fetched separately can straddle midnight.
 */
#include "platform/host/local_clock.h"

#include <time.h>

namespace quill {

namespace {

tm LocalNow(long* nanoseconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // From the same reading as the fields, so the fraction belongs to their second.
  if (nanoseconds != nullptr) *nanoseconds = now.tv_nsec;
  return local;
}

}  // namespace

Date LocalClock::Today() {
  tm local = LocalNow(nullptr);
  // tm counts years from 1900 and months from 0: 124 and 0 give 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TimeOfDay LocalClock::Now() {
  long nanoseconds = 0;
  tm local = LocalNow(&nanoseconds);
  // A leap second reads as the last second of its minute.
  int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Rounded down to hundredths: 999999999 ns gives 99, never 100.
  return {local.tm_hour, local.tm_min, second, static_cast<int>(nanoseconds / 10000000L)};
}

UtcTime LocalClock::UtcNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  return {{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday},
          utc.tm_hour,
          utc.tm_min,
          utc.tm_sec > 59 ? 59 : utc.tm_sec};
}

}  // namespace quill
