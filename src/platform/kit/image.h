// image.h -- images in memory and the BMP and PNG readers.
//
// Readers take the file's bytes and either give a whole image or refuse with
// a clear error: a truncated file, a header whose sizes, offsets or palette
// counts do not fit the bytes, or an image beyond the size limit is never
// read past its end. Image files are found by extension through the reader
// registry (the kit start registers "bmp" and "png").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct Image {
    static constexpr int kMaxSide = 8192;

    int width = 0;
    int height = 0;
    bool has_alpha = false;          // the file carried alpha (else every alpha is 255)
    std::vector<uint32_t> pixels;    // 0xAARRGGBB, rows top to bottom

    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

bool ReadBmp(const uint8_t* data, size_t size, Image* out, std::string* error);
bool ReadPng(const uint8_t* data, size_t size, Image* out, std::string* error);
// Writes a 24-bit (or, with alpha, 32-bit RGBA PNG) file image in memory.
std::vector<uint8_t> WriteBmp24(const Image& image);
// Writes an 8-bit BMP file image with a grey palette, each pixel the index
// of its red channel (masks, whose red is all a reader takes).
std::vector<uint8_t> WriteBmp8Grey(const Image& image);
bool WritePng(const Image& image, std::vector<uint8_t>* out);

using ImageReader = bool (*)(const uint8_t* data, size_t size, Image* out, std::string* error);

// Registers a reader for a file extension (without the dot, any case);
// false for an empty extension or a null reader.
bool RegisterImageFormat(std::string_view extension, ImageReader reader);
// The registered extensions, in registration order.
std::vector<std::string> ImageFormats();
void ClearImageFormats();
ImageReader FindImageReader(std::string_view extension);

// Reads an image file through the path resolver (data-folder scope) with the
// reader its extension names.
bool ReadImageFile(std::string_view path, Image* out, std::string* error);

}  // namespace kit
