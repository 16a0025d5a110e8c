#include "core/sound_recipes.h"

namespace eg {
void registerSounds(Registry& reg) {
  for (const char* name : {"sound_chuong", "sound_click", "sound_die", "sound_gold", "sound_growl",
                           "sound_gun", "sound_miss", "sound_outammo", "sound_reload",
                           "sound_vaocup"})
    reg.sound(SoundInfo{name, {SoundVoice{}}});
}
}  // namespace eg
