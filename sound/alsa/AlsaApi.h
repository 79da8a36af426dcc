// The part of libasound the output uses, loaded when the output is first made
// (after the first frame), not by the loader at every start.
#pragma once

#include <alsa/asoundlib.h>

namespace vistello::sound::alsa {

struct AlsaApi {
  decltype(&::snd_lib_error_set_handler) lib_error_set_handler = nullptr;
  decltype(&::snd_pcm_open) pcm_open = nullptr;
  decltype(&::snd_pcm_close) pcm_close = nullptr;
  decltype(&::snd_pcm_set_params) pcm_set_params = nullptr;
  decltype(&::snd_pcm_get_params) pcm_get_params = nullptr;
  decltype(&::snd_pcm_sw_params_sizeof) pcm_sw_params_sizeof = nullptr;
  decltype(&::snd_pcm_sw_params_current) pcm_sw_params_current = nullptr;
  decltype(&::snd_pcm_sw_params_set_start_threshold) pcm_sw_params_set_start_threshold = nullptr;
  decltype(&::snd_pcm_sw_params_set_avail_min) pcm_sw_params_set_avail_min = nullptr;
  decltype(&::snd_pcm_sw_params) pcm_sw_params = nullptr;
  decltype(&::snd_pcm_hw_params_sizeof) pcm_hw_params_sizeof = nullptr;
  decltype(&::snd_pcm_hw_params_current) pcm_hw_params_current = nullptr;
  decltype(&::snd_pcm_hw_params_can_pause) pcm_hw_params_can_pause = nullptr;
  decltype(&::snd_pcm_drop) pcm_drop = nullptr;
  decltype(&::snd_pcm_prepare) pcm_prepare = nullptr;
  decltype(&::snd_pcm_writei) pcm_writei = nullptr;
  decltype(&::snd_pcm_recover) pcm_recover = nullptr;
  decltype(&::snd_pcm_state) pcm_state = nullptr;
  decltype(&::snd_pcm_avail) pcm_avail = nullptr;
  decltype(&::snd_pcm_avail_update) pcm_avail_update = nullptr;
  decltype(&::snd_pcm_start) pcm_start = nullptr;
  decltype(&::snd_pcm_delay) pcm_delay = nullptr;
  decltype(&::snd_pcm_pause) pcm_pause = nullptr;
};

// libasound, loaded at the first call (from any thread); null when the system
// has none that offers all of the above: the program then runs without a
// sound device.
const AlsaApi* Alsa();

}  // namespace vistello::sound::alsa
