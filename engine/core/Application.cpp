/*
 * Keeps process-wide settings and flags in one State object that the static accessors read and
 * write. Quit and the focus and pause setters only record values; acting on them is left to
 * whoever polls. Reset swaps in a freshly built State.
 */
#include "engine/core/Application.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace Engine {
namespace {

// The error_code overload does not throw; if the working folder cannot be read, the result is the
// relative leaf name.
std::string WorkingFolder(const char* leaf) {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return (ec ? std::filesystem::path(leaf) : cwd / leaf).string();
}

// These initialisers are also what Reset restores. The two folders are worked out anew for each
// State, so a Reset after the working folder changed yields different paths.
struct State {
    bool playing = true;
    bool focused = true;
    bool paused = false;
    bool runInBackground = false;
    bool quit = false;
    int exitCode = 0;
    std::string platform = "Android";
    std::string streamingAssets = WorkingFolder("StreamingAssets");
    std::string persistentData = WorkingFolder("PersistentData");
};

State& state() {
    static State s;
    return s;
}

}  // namespace

bool Application::isPlaying() { return state().playing; }
void Application::isPlaying(bool value) { state().playing = value; }
bool Application::isFocused() { return state().focused; }
bool Application::isPaused() { return state().paused; }
bool Application::runInBackground() { return state().runInBackground; }
void Application::runInBackground(bool value) { state().runInBackground = value; }

const std::string& Application::platform() { return state().platform; }
void Application::platform(std::string value) { state().platform = std::move(value); }
// The reference is to the live string, so a later set or Reset changes what the caller sees.
const std::string& Application::streamingAssetsPath() { return state().streamingAssets; }
void Application::streamingAssetsPath(std::string value) { state().streamingAssets = std::move(value); }
const std::string& Application::persistentDataPath() { return state().persistentData; }
void Application::persistentDataPath(std::string value) { state().persistentData = std::move(value); }

void Application::Quit(int exitCode) {
    state().quit = true;
    // Quit(3) followed by Quit(0) keeps 3, while a following Quit(5) replaces it with 5.
    if (exitCode != 0) state().exitCode = exitCode;
}
bool Application::quitRequested() { return state().quit; }
int Application::exitCode() { return state().exitCode; }

void Application::SetFocused(bool value) { state().focused = value; }
void Application::SetPaused(bool value) { state().paused = value; }

void Application::Reset() { state() = State{}; }

}  // namespace Engine
