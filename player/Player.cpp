/*
 * Turns a command line into options, prepares the engine from them, runs frames and shuts down.
 * The calls belong in the order ParseOptions, Start, Run, Stop. Start stores the folders and
 * platform name in the engine's application state before it loads the scene, and Run then drives
 * the host loop until something asks to quit.
 */
#include "player/Player.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Host.h"
#include "engine/core/Time.h"
#include "engine/data/Json.h"
#include "engine/data/Scene.h"

namespace Player {

namespace {

// Accepts a whole non-negative decimal number. "12" passes; "12x" fails because parsing stops
// before the end, "-1" fails the sign test, and empty or overflowing text fails with an error
// code. out may have changed even on failure, as with "-1".
bool ParseCount(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

}  // namespace

std::string Usage() {
    return "usage: corvane_player [--data <folder>] [--persistent <folder>] [--target <name>]"
           " [--frames <n>] [--headless] [--help]";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and moves i onto it, so the loop does not
        // read it again as an option.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return !into.empty();
        };
        std::string frames;
        bool ok = true;
        if (arg == "--data") ok = value(options.dataFolder);
        else if (arg == "--persistent") ok = value(options.persistentFolder);
        else if (arg == "--target") ok = value(options.buildTarget);
        else if (arg == "--frames") ok = value(frames) && ParseCount(frames, options.frames);
        else if (arg == "--headless") options.headless = true;
        else if (arg == "--help") options.help = true;
        else ok = false;
        if (!ok) {
            // arg still refers to the option, not its value, so "--frames x" reports "bad
            // argument: --frames".
            error = "bad argument: " + arg;
            return std::nullopt;
        }
    }
    return options;
}

bool Start(const Options& options) {
    // OpenAL Soft reads its driver list when the device first opens, so this must come first.
    if (options.headless) setenv("ALSOFT_DRIVERS", "null", 1);
    if (!options.dataFolder.empty())
        Engine::Application::streamingAssetsPath(std::filesystem::absolute(options.dataFolder).string());
    if (!options.persistentFolder.empty())
        Engine::Application::persistentDataPath(std::filesystem::absolute(options.persistentFolder).string());
    Engine::Application::platform(options.buildTarget);

    // Read back from the engine, so it holds either the folder set above or the default one.
    const std::string scene = Engine::Application::streamingAssetsPath() + "/" + StartSceneFile;
    try {
        Engine::Scene::LoadFile(scene);
    } catch (const Engine::JsonError& e) {
        Engine::Console::Error("Cannot load the start scene " + scene + ": " + e.what());
        return false;
    }
    return true;
}

int Run(int frames) {
    if (frames <= 0) {
        // The engine's frame counter may already be above zero, so the result is the difference
        // across this run.
        const int before = Engine::Time::frameCount();
        Engine::Host::Run();
        return Engine::Time::frameCount() - before;
    }
    int count = 0;
    // Quit is honoured after the frame that asks for it, so the last frame still runs whole.
    Engine::Host::PumpId pump = Engine::Host::AddPump([&count, frames] {
        // With frames at 3, the third call asks to quit. An earlier quit from elsewhere leaves
        // count lower, and that is what is returned.
        if (++count >= frames) Engine::Application::Quit();
    });
    Engine::Host::Run();
    // The pump refers to the local count, so it must be gone before this function returns.
    Engine::Host::RemovePump(pump);
    return count;
}

void Stop() {
    // Engine objects are released while the audio device is still open.
    Engine::Host::Reset();
    Engine::AudioDevice::Close();
}

}  // namespace Player
