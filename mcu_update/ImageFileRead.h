#pragma once

// Reads a firmware image file whole, as the loads take it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "HeldImage.h"

namespace kmr4150::mcu {

// Image buffer of `size` bytes, or nullptr when that much memory cannot be had.
using AllocateImage = std::unique_ptr<std::uint8_t[]> (*)(std::size_t size);
std::unique_ptr<std::uint8_t[]> AllocateImageBuffer(std::size_t size);

// Reads a regular file of at most `largest` bytes.
ImageFile ReadImageFile(const char* path, std::uint32_t largest,
                        AllocateImage allocate = AllocateImageBuffer);

}  // namespace kmr4150::mcu
