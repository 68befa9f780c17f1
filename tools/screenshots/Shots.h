#pragma once

namespace vesk {

class ShotWriter;

// One function per window; each writes its window's main states for the writer's theme.
void renderBarShots(ShotWriter& writer);
void renderTrayShots(ShotWriter& writer);
void renderHubShots(ShotWriter& writer);
void renderHomeShots(ShotWriter& writer);
void renderDictionaryShots(ShotWriter& writer);
void renderOnboardingShots(ShotWriter& writer);
void renderMicrophoneShots(ShotWriter& writer);
void renderWhisperCardShots(ShotWriter& writer);
void renderSettingsShots(ShotWriter& writer);
void renderUpdateShots(ShotWriter& writer);

} // namespace vesk
