/*
 * Holds SDL's audio subsystem and the mixer open for the lifetime of a SoundPlayer, and plays one
 * file per play() call. play() blocks its caller, polling the mixer until the sound ends or a stop
 * is requested.
 */
#include "sound_player.h"

#include "common/app_log.h"

#include <QFile>
#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <memory>
#include <thread>

namespace pendant {
namespace {

constexpr std::chrono::milliseconds kEndCheck{10};  // playback end checked 100 times a second

}  // namespace

SoundPlayer::SoundPlayer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw SoundError(std::string("Cannot start SDL audio: ") + SDL_GetError());
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The reason is copied before the cleanup, whose own SDL calls could replace the error
        // text. The cleanup is done by hand because the destructor does not run after a throwing
        // constructor.
        const std::string reason = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw SoundError("Cannot open the sound device: " + reason);
    }
    Mix_VolumeMusic(MIX_MAX_VOLUME);
}

// Undoes the constructor's steps in reverse order, after silencing the music.
SoundPlayer::~SoundPlayer() {
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::play(const QString& file, std::stop_token stop) {
    // The music must stay loaded while it plays; the unique_ptr frees it on each way out, after
    // the waiting loop has ended.
    std::unique_ptr<Mix_Music, decltype(&Mix_FreeMusic)> music(Mix_LoadMUS(QFile::encodeName(file).constData()),
                                                               &Mix_FreeMusic);
    if (!music) {
        LOG_WARNING("Cannot load sound file {}: {}", file.toStdString(), Mix_GetError());
        return;
    }
    // The 1 plays the file once, without looping.
    if (Mix_PlayMusic(music.get(), 1) != 0) {
        LOG_WARNING("Cannot play sound file {}: {}", file.toStdString(), Mix_GetError());
        return;
    }
    while (Mix_PlayingMusic() != 0) {
        // Checked between sleeps, so a stop request takes effect after about one kEndCheck
        // interval.
        if (stop.stop_requested()) {
            Mix_HaltMusic();
            break;
        }
        std::this_thread::sleep_for(kEndCheck);
    }
}

}  // namespace pendant
