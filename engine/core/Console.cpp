/*
 * Turns each console call into one finished line and hands it to the current sink, a function and
 * user pointer kept as file-level state. Text with arguments is formatted first, in the shared
 * buffer or in a local one when a sink writes again. A capture installs itself as the sink and
 * puts the earlier pair back when destroyed, so nested captures must end in reverse order.
 */
#include "engine/core/Console.h"

#include <cstdio>

namespace Engine {
namespace {

void Print(void*, ConsoleChannel channel, std::string_view text) {
    std::FILE* to = channel == ConsoleChannel::Info ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), to);
    std::fputc('\n', to);
}

ConsoleSink sink = Print;
void* sinkUser = nullptr;

// Formatting reuses one buffer; a sink that writes again while a line is out gets its own.
std::string scratch;
bool scratchBusy = false;

void Emit(ConsoleChannel channel, std::string_view format, std::span<const FormatArg> args, std::string& line) {
    line.clear();
    try {
        FormatTo(line, format, args);
    } catch (const FormatError& e) {
        line.assign(format);
        line += " [invalid format: ";
        line += e.what();
        line += ']';
    }
    // Called outside the try block, so a FormatError thrown by the sink reaches the caller instead
    // of being reported as a bad format.
    sink(sinkUser, channel, line);
}

}  // namespace

void Console::Write(ConsoleChannel channel, std::string_view text) { sink(sinkUser, channel, text); }

void Console::Write(ConsoleChannel channel, std::string_view format, std::span<const FormatArg> args) {
    if (args.empty()) {
        sink(sinkUser, channel, format);
        return;
    }
    if (scratchBusy) {
        std::string own;
        Emit(channel, format, args, own);
        return;
    }
    scratchBusy = true;
    try {
        Emit(channel, format, args, scratch);
    } catch (...) {
        // Without this, a sink that throws once would leave the flag set and send every later
        // formatted line through a local buffer.
        scratchBusy = false;
        throw;
    }
    scratchBusy = false;
}

void Console::SetSink(ConsoleSink s, void* user) {
    sink = s ? s : Print;
    sinkUser = s ? user : nullptr;
}

ConsoleSink Console::Sink() { return sink; }
void* Console::SinkUser() { return sinkUser; }
void Console::Reset() { SetSink(nullptr, nullptr); }

ConsoleCapture::ConsoleCapture() : previous_(Console::Sink()), previousUser_(Console::SinkUser()) {
    Console::SetSink(Record, this);
}

ConsoleCapture::~ConsoleCapture() { Console::SetSink(previous_, previousUser_); }

void ConsoleCapture::Record(void* user, ConsoleChannel channel, std::string_view text) {
    // The text is copied because the view may point into the shared buffer, which the next
    // formatted line overwrites.
    static_cast<ConsoleCapture*>(user)->lines_.push_back({channel, std::string(text)});
}

std::vector<std::string> ConsoleCapture::Texts(ConsoleChannel channel) const {
    std::vector<std::string> texts;
    for (const ConsoleLine& l : lines_)
        if (l.channel == channel) texts.push_back(l.text);
    return texts;
}

}  // namespace Engine
