// corvane_player: runs the start scene of a packaged data folder.
#include <csignal>
#include <cstdio>
#include <iostream>

#include "engine/core/Application.h"
#include "engine/core/Host.h"
#include "player/Player.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Player::Options> options = Player::ParseOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << error << '\n' << Player::Usage() << '\n';
        return 2;
    }
    if (options->help) {
        std::cout << Player::Usage() << '\n';
        return 0;
    }
    // Console lines show as they are written, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Ctrl-C ends the run after the current frame, so the process shuts down cleanly.
    Engine::Host::AddPump([] {
        if (stopRequested) Engine::Application::Quit();
    });

    // 1 when the scene cannot be read or the start-up stopped; 0 for a run that ended as asked.
    const bool started = Player::Start(*options);
    if (started) Player::Run(options->frames);
    const int status = started ? Engine::Application::exitCode() : 1;
    Player::Stop();
    return status;
}
