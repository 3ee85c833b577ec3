#include "platform/xml/PXmlText.h"

#include <cstring>
#include <vector>

namespace VRDX::PXmlText {

namespace {

// Longer than the longest UTF-8 sequence the parser may step over.
const size_t PADDING = 8;

} // namespace

void parse(TiXmlDocument* document, const char* text, size_t size, TiXmlEncoding encoding) {
    std::vector<char> padded(size + PADDING, 0);
    if (size > 0) {
        memcpy(padded.data(), text, size);
    }
    document->Parse(padded.data(), nullptr, encoding);
}

} // namespace VRDX::PXmlText
