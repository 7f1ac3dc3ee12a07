// Application: process-wide facts the system reads: play state, focus, pause,
// platform name and the two data folders. Every value is settable for tests and the player.
#pragma once

#include <string>

namespace Engine {

class Application {
public:
    static bool isPlaying();              // true by default
    static void isPlaying(bool value);
    static bool isFocused();              // set through Host::SetFocus; true by default
    static bool isPaused();               // set through Host::SetPause; false by default
    static bool runInBackground();        // false by default
    static void runInBackground(bool value);

    static const std::string& platform();  // build-target name, "Android" by default
    static void platform(std::string value);

    // Packaged read-only data folder; "<working folder>/StreamingAssets" by default.
    static const std::string& streamingAssetsPath();
    static void streamingAssetsPath(std::string value);
    // Writable folder that outlives the process; "<working folder>/PersistentData" by default.
    static const std::string& persistentDataPath();
    static void persistentDataPath(std::string value);

    // Asks Host::Run to stop after the current frame, with the process exit status to end with;
    // a non-zero status stays over a later 0.
    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();  // 0 until a Quit asks for another

    static void Reset();

private:
    friend class Host;
    static void SetFocused(bool value);
    static void SetPaused(bool value);
};

}  // namespace Engine
