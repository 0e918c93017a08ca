// Output interface (platform layer): owns the declaration of the one way text leaves
// the engine, standard output with a copy in the log. The console channel
// (platform/channel.cpp) defines it together with the log; the modules below the front
// ends write through this interface only.
#pragma once

void output(const char* text);
void outputf(const char* format, ...) __attribute__((format(printf, 1, 2)));
