// The player: the engine host running the start scene. It points the engine at the packaged
// read-only data folder and the persistent folder, sets the build-target name, loads the start
// scene "Start.scene" from the data folder and runs frames at the target frame rate.
//
// Sections: options - running.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Player {

// ---- options ----
struct Options {
    std::string dataFolder;        // the packaged data folder; empty: the engine's default
    std::string persistentFolder;  // empty: the engine's default
    std::string buildTarget = "Android";
    int frames = 0;                // 0: until the game quits
    bool headless = false;         // no sound device: audio goes to a null output
    bool help = false;             // print the usage and run nothing
};

inline constexpr const char* StartSceneFile = "Start.scene";

// The options of a command line, or none with the reason in `error`.
//   --data <folder> --persistent <folder> --target <name> --frames <n> --headless --help
// An empty folder or target name is a bad argument.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

// ---- running ----
// Configures the engine and loads the start scene. False, with the reason on the console's
// error channel, when the scene cannot be read.
bool Start(const Options& options);
// Runs frames paced at the target frame rate: `frames` of them, or until the game quits when 0;
// a start-up that stops quits after that frame with Application::exitCode() 1.
// Returns the number of frames run.
int Run(int frames);
// Destroys every node, frees every engine object and closes the audio output.
void Stop();

}  // namespace Player
