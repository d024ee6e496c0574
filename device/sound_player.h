// The buzzer's sound output: MP3 files played to their end through SDL2_mixer.
// Thread rules: play() may be called from any thread; a second play() stops the first sound.
#pragma once

#include <QString>

#include <stdexcept>
#include <stop_token>

namespace pendant {

class SoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SoundPlayer {
public:
    // Opens the audio device at full volume; SoundError names SDL's reason when there is none.
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Plays `file` and returns when it has ended or `stop` is requested (the sound is then cut).
    // A file that cannot be loaded is logged with the player's reason and skipped.
    void play(const QString& file, std::stop_token stop = {});
};

}  // namespace pendant
