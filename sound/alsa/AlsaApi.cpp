/*
 * Loads libasound once per process and fills one AlsaApi table with its function pointers, so the
 * rest of the ALSA code calls through that table instead of linking the library. The result, the
 * table or null, is fixed at the first call and shared by every caller.
 */
#include "sound/alsa/AlsaApi.h"

#include <utility>

#include "platform/SharedLibrary.h"

#ifndef VISTELLO_ALSA_SONAME
// Can be overridden when building; it is the name handed to the run-time loader.
#define VISTELLO_ALSA_SONAME "libasound.so.2"
#endif

namespace vistello::sound::alsa {

const AlsaApi* Alsa() {
  // A function-local static with an initializer runs its lambda exactly once, even when first
  // calls race on several threads; later calls only read the stored pointer.
  static const AlsaApi* const api = []() -> const AlsaApi* {
    // Static so the table outlives the lambda and the returned pointer stays valid for the whole
    // process.
    static AlsaApi a;
    void* library = platform::LoadSharedLibrary(VISTELLO_ALSA_SONAME);
    const bool bound = platform::BindSymbols(
        library, std::pair{&a.lib_error_set_handler, "snd_lib_error_set_handler"},
        std::pair{&a.pcm_open, "snd_pcm_open"}, std::pair{&a.pcm_close, "snd_pcm_close"},
        std::pair{&a.pcm_set_params, "snd_pcm_set_params"}, std::pair{&a.pcm_get_params, "snd_pcm_get_params"},
        std::pair{&a.pcm_sw_params_sizeof, "snd_pcm_sw_params_sizeof"},
        std::pair{&a.pcm_sw_params_current, "snd_pcm_sw_params_current"},
        std::pair{&a.pcm_sw_params_set_start_threshold, "snd_pcm_sw_params_set_start_threshold"},
        std::pair{&a.pcm_sw_params_set_avail_min, "snd_pcm_sw_params_set_avail_min"},
        std::pair{&a.pcm_sw_params, "snd_pcm_sw_params"},
        std::pair{&a.pcm_hw_params_sizeof, "snd_pcm_hw_params_sizeof"},
        std::pair{&a.pcm_hw_params_current, "snd_pcm_hw_params_current"},
        std::pair{&a.pcm_hw_params_can_pause, "snd_pcm_hw_params_can_pause"},
        std::pair{&a.pcm_drop, "snd_pcm_drop"}, std::pair{&a.pcm_prepare, "snd_pcm_prepare"},
        std::pair{&a.pcm_writei, "snd_pcm_writei"}, std::pair{&a.pcm_recover, "snd_pcm_recover"},
        std::pair{&a.pcm_state, "snd_pcm_state"}, std::pair{&a.pcm_avail, "snd_pcm_avail"},
        std::pair{&a.pcm_avail_update, "snd_pcm_avail_update"}, std::pair{&a.pcm_start, "snd_pcm_start"},
        std::pair{&a.pcm_delay, "snd_pcm_delay"}, std::pair{&a.pcm_pause, "snd_pcm_pause"});
    // If any symbol fails to bind, every caller gets null from then on: the load is never retried,
    // and a partly filled table is never handed out.
    return bound ? &a : nullptr;
  }();
  return api;
}

}  // namespace vistello::sound::alsa
