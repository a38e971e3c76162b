// Starting and stopping the sound: the loading tune while loading, then the soundtrack.
#pragma once

#include "platform/sound.h"

void StartSound();
void StartSoundtrack();
// Exit procedure.
void StopSound();
