#pragma once

// The binary interface between the program and its sound player, a module of ours that the
// program loads at run time on the first sound it plays, so that Qt Multimedia and the audio
// stack below it are not loaded with the program. Both sides include this header and nothing
// else of each other. Texts are zero-terminated UTF-8 owned by the caller for one call.

#if defined(_WIN32)
#define SOUNDMODULE_EXPORT __declspec(dllexport)
#else
#define SOUNDMODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// The version of SoundModuleFunctions; a module of another version does not fit the program.
enum : int { SoundModuleVersion = 1 };

// What SoundModuleFunctions::state answers.
enum SoundModuleState : int {
  SoundModuleReady = 0,          // sounds are played
  SoundModuleNoAudioDevice = 1,  // there is nothing to play them on
};

struct SoundModuleFunctions {
  int version;  // SoundModuleVersion
  // A new player, or null when none can be made.
  void* (*create)(void);
  void (*destroy)(void* player);
  // Starts playing the WAV file at path in the background, ending what played before.
  void (*play)(void* player, const char* path);
  // Ends what plays.
  void (*stop)(void* player);
  // Whether the player can be heard now.
  int (*state)(void* player);
};

// The module's one entry point, named "SoundModule": its functions, which live as long as the
// module is loaded.
typedef const SoundModuleFunctions* (*SoundModuleFn)(void);

SOUNDMODULE_EXPORT const SoundModuleFunctions* SoundModule(void);

}  // extern "C"
