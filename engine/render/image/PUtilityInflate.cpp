/*
 * Hooks gzip decoding into stream opening: the registered handler calls openFilter, which hands a
 * stream back or wraps it in a decoder.
 */
#include "engine/render/image/PUtilityInflate.h"

#include "engine/core/streams/PStreamHandler.h"
#include "engine/render/image/PInflateStream.h"

namespace VRDX {

static const uint8_t GZIP_MAGIC_0 = 0x1F;
static const uint8_t GZIP_MAGIC_1 = 0x8B;

// Registration and removal both pass this object's address, so it must stay alive while
// registered.
static PStreamHandler filterHandler(PUtilityInflate::openFilter);

PUtilityInflate::PUtilityInflate() : PUtility("Inflate", PRIORITY) {
}

PResult PUtilityInflate::initialise() {
    return registerFilter();
}

PResult PUtilityInflate::terminate() {
    return unregisterFilter();
}

PResult PUtilityInflate::registerFilter() {
    // The class record goes in before the handler, so the filter cannot create a stream of an
    // unregistered class.
    PInflateStream::staticType.registerClass(&PStream::staticType);
    PStream::registerHandler(&filterHandler);
    return PE_NO_ERROR;
}

PResult PUtilityInflate::unregisterFilter() {
    PStream::unregisterHandler(&filterHandler);
    return PE_NO_ERROR;
}

PStream* PUtilityInflate::openFilter(PStream* stream) {
    // Fewer than two bytes cannot be gzip data: they are read as they are (an empty file opens too).
    uint8_t magic[2];
    // The read is tested first because magic is uninitialised until it succeeds; 1F 00 fails the
    // last test.
    if (stream->readBuffered(magic, sizeof(magic), nullptr) != PE_NO_ERROR || magic[0] != GZIP_MAGIC_0 ||
        magic[1] != GZIP_MAGIC_1) {
        return stream;
    }
    return PInflateStream::create(stream);
}

} // namespace VRDX
