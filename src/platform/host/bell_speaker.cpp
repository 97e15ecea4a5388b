/*
 * Sounds each tone as one BEL byte, whatever its pitch.
 */
#include "platform/host/bell_speaker.h"

#include <string_view>

#include "platform/host/fd_output.h"

namespace quill {

void BellSpeaker::On(int) { WriteAll(fd_, std::string_view("\a")); }

}  // namespace quill
