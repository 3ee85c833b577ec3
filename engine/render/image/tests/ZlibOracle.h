#pragma once

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>

namespace VRDX::Testing {

/*
===============================================================================

    ZlibOracle

    Compressed test data made by zlib, the reference the engine's decoder is
    checked against: zlib or gzip streams at any level and strategy, gzip
    headers with any of their optional fields, and sample contents that push
    the encoder into its different block kinds.

===============================================================================
*/
enum class Wrapper { ZLIB, GZIP };

struct GzipFields {
    std::string extra;                          // FEXTRA when not empty
    std::string name;                           // FNAME when not empty
    std::string comment;                        // FCOMMENT when not empty
    bool headerCrc = false;                     // FHCRC
};

inline std::string compress(const std::string& data, Wrapper wrapper, int level = Z_DEFAULT_COMPRESSION,
                            int strategy = Z_DEFAULT_STRATEGY, const GzipFields& fields = {}) {
    z_stream stream = {};
    int windowBits = wrapper == Wrapper::GZIP ? 15 + 16 : 15;
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, strategy) != Z_OK) {
        return "";
    }
    gz_header header = {};
    if (wrapper == Wrapper::GZIP) {
        header.os = 3;
        header.time = 0x5eadbeef;
        header.extra = (Bytef*)fields.extra.data();
        header.extra_len = (uInt)fields.extra.size();
        header.name = fields.name.empty() ? Z_NULL : (Bytef*)fields.name.c_str();
        header.comment = fields.comment.empty() ? Z_NULL : (Bytef*)fields.comment.c_str();
        header.hcrc = fields.headerCrc ? 1 : 0;
        if (fields.extra.empty()) {
            header.extra = Z_NULL;
        }
        deflateSetHeader(&stream, &header);
    }
    std::string out(deflateBound(&stream, (uLong)data.size()) + 1024 + fields.extra.size() +
                        fields.name.size() + fields.comment.size(),
                    '\0');
    stream.next_in = (Bytef*)data.data();
    stream.avail_in = (uInt)data.size();
    stream.next_out = (Bytef*)out.data();
    stream.avail_out = (uInt)out.size();
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : "";
}

// Reproducible contents of the given kind.
inline std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text) {
        c = (char)(random() & 0xff);
    }
    return text;
}

inline std::string words(size_t size, uint32_t seed) {
    static const char* const vocabulary[] = {
        "node ", "render ", "shader ", "zombie ", "<NODE id=\"", "\"/>\n",
        "texture ", "0.000000 ", "1.5 ", "matrix ", "camera ", "light ",
    };
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        text += vocabulary[random() % (sizeof(vocabulary) / sizeof(vocabulary[0]))];
    }
    text.resize(size);
    return text;
}

// Runs of one byte, some far longer than the longest match.
inline std::string runs(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size) {
        text.append(1 + random() % 1200, (char)(random() & 0xff));
    }
    text.resize(size);
    return text;
}

// Random blocks repeated about 32000 bytes later, so matches reach far back across many window slides.
inline std::string farRepeats(size_t size, uint32_t seed) {
    std::string text;
    uint32_t round = 0;
    while (text.size() < size) {
        std::string block = randomBytes(20000, seed + round);
        text += block + randomBytes(11900, seed + 1000 + round) + block;
        round++;
    }
    text.resize(size);
    return text;
}

// 16-bit index triples of neighbouring triangles, each often repeated: short matches a few bytes back,
// the short codes of which a dynamic block gives the most.
inline std::string indexTriples(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text;
    uint16_t vertex = 0;
    while (text.size() < size) {
        const uint16_t triple[3] = {vertex, (uint16_t)(vertex + 1), (uint16_t)(vertex + 2 + random() % 3)};
        for (uint32_t copies = 1 + random() % 3; copies > 0; copies--) {
            text.append((const char*)triple, sizeof(triple));
        }
        vertex = (uint16_t)(vertex + random() % 2);
    }
    text.resize(size);
    return text;
}

} // namespace VRDX::Testing
