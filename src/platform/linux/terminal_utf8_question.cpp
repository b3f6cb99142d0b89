/*
 * Sends the terminal a probe and turns the cursor column it reports back into a verdict.
 * askTerminalForUtf8 writes the whole question, then gathers input until a report parses, time
 * runs out or reading fails. One parser decides both when to stop reading and what utf8Answer
 * returns.
 */
#include "platform/linux/terminal_utf8_question.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace telomira {
namespace {

// The column of the last whole report "ESC [ row ; column R"; 0 when none.
int reportedColumn(std::string_view input) {
    int column = 0;
    for (std::size_t start = input.find("\x1B["); start != std::string_view::npos;
         start = input.find("\x1B[", start + 1)) {
        std::size_t i = start + 2;
        int numbers = 0, value = 0;
        bool digits = false;
        for (; i < input.size(); ++i) {
            const char c = input[i];
            // The bound keeps value at 99999 or less, so it cannot overflow; a digit beyond that
            // breaks off and the sequence is not counted.
            if (c >= '0' && c <= '9' && value < 10000) {
                value = value * 10 + (c - '0');
                digits = true;
            } else if (c == ';' && digits && numbers == 0) {
                numbers = 1;
                value = 0;
                digits = false;
            } else {
                break;
            }
        }
        // "ESC [ 12 ; 2 R" gives 2; a report cut off before its R leaves column as it was.
        if (i < input.size() && input[i] == 'R' && numbers == 1 && digits) column = value;
    }
    return column;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            if (::poll(&out, 1, 100) > 0) continue;
        }
        return false;
    }
    return true;
}

}  // namespace

TerminalText utf8Answer(std::string_view input) {
    // Columns count from 1 and the question starts with a carriage return: one glyph leaves the
    // cursor at 2, two at 3.
    switch (reportedColumn(input)) {
    case 2: return TerminalText::utf8;
    case 3: return TerminalText::eightBit;
    default: return TerminalText::unknown;
    }
}

TerminalText askTerminalForUtf8(int inFd, int outFd, int waitMs) {
    if (!writeAll(outFd, utf8Question)) return TerminalText::unknown;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    std::string input;
    while (input.size() < 4096) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // A negative timeout would make poll wait without end.
        if (left <= 0) break;
        pollfd in{inFd, POLLIN, 0};
        const int ready = ::poll(&in, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        const ssize_t got = ::read(inFd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        input.append(buffer, static_cast<std::size_t>(got));
        // All input so far is parsed again, since a report may arrive split over several reads.
        if (reportedColumn(input) != 0) break;
    }
    return utf8Answer(input);
}

}  // namespace telomira
