/*
 * Passes the game's sound and address requests to the page, and prepares the sound samples.
 */
#include "runtime/web/web_platform.h"

#include <vector>

#include "runtime/web/js.h"
#include "runtime/window/synth.h"

namespace eg {

// A string_view need not end in NUL, so it is copied; the temporary string outlives the call.
void WebPlatform::playSound(std::string_view name) { js::playSound(std::string(name).c_str()); }

void WebPlatform::openUrl(std::string_view url) { js::openUrl(std::string(url).c_str()); }

void WebPlatform::defineSounds(const NamedTable<SoundInfo>& sounds) {
  for (const SoundInfo& info : sounds.all()) {
    std::vector<float> samples = synth::render(info);
    synth::normalise(samples);
    js::defineSound(info.name.c_str(), samples.data(), static_cast<int>(samples.size()),
                    synth::kSampleRate);
  }
}

}  // namespace eg
