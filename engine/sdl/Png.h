#pragma once
// Writes RGBA pixels as a PNG file (libpng).

#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

// rgba: width * height * 4 bytes, rows from the top. False (and *error set) on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error = nullptr);
// Reads a PNG written by WritePng (for checks of screenshots).
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba);

} // namespace engine::sdl
