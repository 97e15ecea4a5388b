/*
 * Loads the ALSA library at run time and looks up its functions by name, giving either a complete
 * table or nothing.
 */
#if QUILL_HAVE_ALSA

#include "platform/host/alsa_library.h"

#include <dlfcn.h>

namespace quill {

namespace {

// Function is deduced from the member passed in, so the cast takes the type that ALSA's header
// declares.
template <typename Function>
bool Resolve(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(dlsym(library, name));
  return into != nullptr;
}

}  // namespace

std::unique_ptr<AlsaLibrary> AlsaLibrary::Load() {
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto alsa = std::make_unique<AlsaLibrary>();
  bool found =
      Resolve(library, "snd_lib_error_set_handler", alsa->errorSetHandler) &&
      Resolve(library, "snd_pcm_open", alsa->open) && Resolve(library, "snd_pcm_close", alsa->close) &&
      Resolve(library, "snd_pcm_set_params", alsa->setParams) &&
      Resolve(library, "snd_pcm_get_params", alsa->getParams) &&
      Resolve(library, "snd_pcm_drop", alsa->drop) && Resolve(library, "snd_pcm_prepare", alsa->prepare) &&
      Resolve(library, "snd_pcm_wait", alsa->wait) &&
      Resolve(library, "snd_pcm_avail_update", alsa->availUpdate) &&
      Resolve(library, "snd_pcm_writei", alsa->writei) && Resolve(library, "snd_pcm_recover", alsa->recover);
  if (!found) {
    // No pointer into the closed library gets out: the partly filled table is freed on return.
    dlclose(library);
    return nullptr;
  }
  // The handle is dropped without dlclose, which keeps the function pointers valid.
  return alsa;
}

}  // namespace quill

#endif  // QUILL_HAVE_ALSA
