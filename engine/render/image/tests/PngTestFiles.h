#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace VRDX::Testing {

/*
===============================================================================

    PNG files for the tests, written and decoded by libpng

    encodePng makes a file of the given kind from the rows given, with
    the row filters it allows (all by default) and a compression buffer of idatBytes, so a
    small buffer splits the image data over many IDAT chunks; writePng
    makes one from random samples (seeded).
    decodeAsEngine decodes a file with libpng into the texels the engine
    should hold: 16-bit samples cut to their high byte, sub-byte grey
    stretched to 0..255, palette entries with their tRNS alpha (255
    where tRNS ends), RGB with alpha 128, rows bottom-up.

===============================================================================
*/
struct PngKind {
    uint32_t width;
    uint32_t height;
    int colourType;
    int bitDepth;
    bool interlaced;
    int transparent = -1; // tRNS entries (palette) or -1 for none
    size_t idatBytes = 8192;
    int filters = PNG_ALL_FILTERS; // the row filters the encoder may choose from
};

namespace PngDetail {
inline void writeBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = (std::vector<uint8_t>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + size);
}
inline void flushNothing(png_structp) {
}

struct Reader {
    const std::vector<uint8_t>* file;
    size_t position;
};
inline void readBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* reader = (Reader*)png_get_io_ptr(png);
    if (reader->position + size > reader->file->size()) {
        png_error(png, "short");
    }
    std::memcpy(data, reader->file->data() + reader->position, size);
    reader->position += size;
}
} // namespace PngDetail

// The rows, kind.height of them, as a file of the kind; palette (PLTE) is written for a palette image, the
// first kind.transparent alphas (tRNS) when the kind asks for them. Empty when libpng fails.
inline std::vector<uint8_t> encodePng(const PngKind& kind, std::vector<png_bytep> rows,
                                      const std::vector<png_color>& palette = {},
                                      const std::vector<png_byte>& alphas = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngDetail::writeBytes, PngDetail::flushNothing);
    png_set_IHDR(png, info, kind.width, kind.height, kind.bitDepth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette.data(), (int)palette.size());
    }
    if (kind.transparent >= 0) {
        if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, alphas.data(), kind.transparent, nullptr);
        } else {
            png_color_16 colour = {0, 1, 1, 1, 1};
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_set_filter(png, 0, kind.filters);
    png_set_compression_buffer_size(png, kind.idatBytes);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline std::vector<uint8_t> writePng(const PngKind& kind, uint32_t seed) {
    std::mt19937 random(seed);
    const int channels = kind.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : kind.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : kind.colourType == PNG_COLOR_TYPE_RGBA       ? 4
                                                                        : 1;
    const size_t rowBytes = ((size_t)kind.width * channels * kind.bitDepth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(kind.height, std::vector<uint8_t>(rowBytes));
    std::vector<png_bytep> pointers;
    for (auto& row : rows) {
        // Runs of equal bytes give the filters something to find.
        for (size_t i = 0; i < rowBytes; i++) {
            row[i] = (random() % 4 == 0 && i > 0) ? row[i - 1] : (uint8_t)random();
        }
        pointers.push_back(row.data());
    }
    std::vector<png_color> palette(1u << (kind.bitDepth < 8 ? kind.bitDepth : 8));
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (png_color& entry : palette) {
            entry = {(png_byte)random(), (png_byte)random(), (png_byte)random()};
        }
    }
    std::vector<png_byte> alphas(256);
    if (kind.transparent >= 0) {
        for (png_byte& alpha : alphas) {
            alpha = (png_byte)random();
        }
    }
    return encodePng(kind, pointers, palette, alphas);
}

// The engine's texels of the file, as libpng decodes it; empty when libpng fails.
inline std::vector<uint8_t> decodeAsEngine(const std::vector<uint8_t>& file) {
    PngDetail::Reader reader = {&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> texels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &reader, PngDetail::readBytes);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16) {
        png_set_strip_16(png);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
        } else {
            png_set_filler(png, 255, PNG_FILLER_AFTER);
        }
    } else if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    } else if (colourType == PNG_COLOR_TYPE_RGB) {
        png_set_filler(png, 128, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<uint8_t> image(rowBytes * height);
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < height; y++) {
        rows.push_back(image.data() + (size_t)(height - 1 - y) * rowBytes); // bottom-up
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace VRDX::Testing
