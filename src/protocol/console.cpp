// Console channel (first cut): whole-text output to standard output and the
// monotonic millisecond clock.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protocol/protocol.h"

namespace {
const auto processStart = std::chrono::steady_clock::now();
}

void output(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(1, text, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::perror("output()");
            std::exit(1);
        }
        text += n;
        left -= std::size_t(n);
    }
}

void outputf(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    output(text);
}

std::int32_t nowMs() {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return std::int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
