/*
 * Compresses a whole string in memory through one zlib deflate stream, with the output sized up
 * front from deflateBound and grown in a loop when it runs full.
 */
#include "tools/content/GzipWriter.h"

#include <zlib.h>

namespace VRDX::Tools {

static const int GZIP_WINDOW_BITS = 15 + 16; // the largest window, with a gzip header and trailer
static const int MEMORY_LEVEL = 8;

bool GzipWriter::compress(const std::string& bytes, const char* storedName, std::string* out, int level) {
    z_stream stream = {};
    if (deflateInit2(&stream, level, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return false;
    }
    gz_header header = {};
    header.time = FIXED_TIME;
    header.os = UNIX_SYSTEM;
    header.name = (Bytef*)storedName;
    bool ok = deflateSetHeader(&stream, &header) == Z_OK;

    out->resize(deflateBound(&stream, (uLong)bytes.size()) + (storedName != nullptr ? 256 : 0) + 64);
    stream.next_in = (Bytef*)bytes.data();
    stream.avail_in = (uInt)bytes.size();
    stream.next_out = (Bytef*)out->data();
    stream.avail_out = (uInt)out->size();
    int status = Z_OK;
    while (ok && status == Z_OK) {
        status = deflate(&stream, Z_FINISH);
        // With Z_FINISH, Z_OK means that output is still pending, so a full buffer is doubled. The
        // resize may move the bytes, so next_out is set again, just past the used part.
        if (status == Z_OK && stream.avail_out == 0) {
            const size_t used = out->size();
            out->resize(used * 2);
            stream.next_out = (Bytef*)out->data() + used;
            stream.avail_out = (uInt)(out->size() - used);
        }
    }
    ok = ok && status == Z_STREAM_END;
    out->resize(stream.total_out);
    deflateEnd(&stream);
    return ok;
}

} // namespace VRDX::Tools
