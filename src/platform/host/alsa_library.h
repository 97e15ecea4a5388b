#pragma once

#include <alsa/asoundlib.h>

#include <memory>

namespace quill {

// The few ALSA functions the speaker uses, from the library loaded when the
// first tone is due: a run without tones never maps it, reads its
// configuration or pays for its relocations at start-up.
struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) errorSetHandler;
  decltype(&snd_pcm_open) open;
  decltype(&snd_pcm_close) close;
  decltype(&snd_pcm_set_params) setParams;
  decltype(&snd_pcm_get_params) getParams;
  decltype(&snd_pcm_drop) drop;
  decltype(&snd_pcm_prepare) prepare;
  decltype(&snd_pcm_wait) wait;
  decltype(&snd_pcm_avail_update) availUpdate;
  decltype(&snd_pcm_writei) writei;
  decltype(&snd_pcm_recover) recover;

  // Nothing when the library or one of its functions is missing. The
  // library stays loaded for the rest of the process: it keeps state of
  // its own that outlives any one device.
  static std::unique_ptr<AlsaLibrary> Load();
};

}  // namespace quill
