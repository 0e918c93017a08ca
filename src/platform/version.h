// Version (platform layer): owns the engine's version label, which names its log,
// settings and learn files, and the web page its help texts point to.
#pragma once

constexpr const char* kVersionLabel = "5k.q.HollowMR.Brisk83";
constexpr const char* kWebPage = "https://marrowick.example.org/";
