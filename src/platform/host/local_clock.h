#pragma once

#include "platform/platform.h"

namespace quill {

// The host's local date and time of day, to the hundredth of a second.
class LocalClock final : public Clock {
 public:
  Date Today() override;
  TimeOfDay Now() override;
  UtcTime UtcNow() override;
};

}  // namespace quill
