#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/streams/PStream.h"

/*
===============================================================================

    Gzip data for the decoding benchmarks

    gzip packs bytes as a .gz file holds them (zlib's default level, no
    file name). The two readers fill out from a .gz file in pieces of
    READ_PIECE bytes, as a scene reader asks for them, until the data ends
    or out is full, and answer how many bytes came: readWithZlib with
    zlib's own file reader (the yardstick), readStream through an engine
    stream such as the gzip filter over a file.

        folder.write("scene.vrdx.gz", Bench::gzip(plain));
        std::string out(plain.size() + 1, '\0');
        PStreamHandle stream(PUtilityInflate::openFilter(file));
        const size_t done = Bench::readStream(stream.get(), &out);

===============================================================================
*/
namespace VRDX::Bench {

const size_t READ_PIECE = 65536;
const size_t WHOLE_FIRST_PIECE = 2048;
const size_t WHOLE_LARGEST_PIECE = (size_t)1 << 20;

inline size_t nextPiece(size_t piece, bool growingPieces) {
    return growingPieces ? std::min(piece * 2, WHOLE_LARGEST_PIECE) : piece;
}

// zlibHeader packs a zlib stream (two-byte header, Adler-32) instead of a .gz file.
inline std::string gzip(const std::string& data, bool zlibHeader = false) {
    z_stream stream = {};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, zlibHeader ? 15 : 15 + 16, 8,
                 Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, (uLong)data.size()), '\0');
    stream.next_in = (Bytef*)data.data();
    stream.avail_in = (uInt)data.size();
    stream.next_out = (Bytef*)out.data();
    stream.avail_out = (uInt)out.size();
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline size_t readWithZlib(const char* path, std::string* out, bool growingPieces = false) {
    gzFile file = gzopen(path, "rb");
    size_t done = 0;
    size_t piece = growingPieces ? WHOLE_FIRST_PIECE : READ_PIECE;
    int got;
    do {
        got = gzread(file, out->data() + done, (unsigned)std::min(piece, out->size() - done));
        done += got > 0 ? (size_t)got : 0;
        piece = nextPiece(piece, growingPieces);
    } while (got > 0);
    gzclose(file);
    return done;
}

// Reads the stream; the caller closes it.
inline size_t readStream(PStream* stream, std::string* out, bool growingPieces = false) {
    size_t done = 0;
    size_t piece = growingPieces ? WHOLE_FIRST_PIECE : READ_PIECE;
    size_t got;
    while ((got = stream->read(out->data() + done, std::min(piece, out->size() - done))) > 0) {
        done += got;
        piece = nextPiece(piece, growingPieces);
    }
    return done;
}

} // namespace VRDX::Bench
