#pragma once

#include <cstdint>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/scene/nodes/PWalkStack.h"

namespace VRDX {

class PAnimationKeyType;

/*
===============================================================================

    Scene-file helpers of the animation objects

    Link attributes are registered as texts; a file may carry them as text
    or as link, and a load reads either as its text (readStringAttribute)
    and requests the link with it: an empty text is no link. Counts go
    through readFileCount (PSceneFileValues.h): absent or negative is no
    count. Lists read from a file grow as their children arrive, never
    from the count alone.

===============================================================================
*/

// The text of a link attribute of the current element: false when it is absent or of a type that holds no
// text.
inline bool readLinkText(PParser* parser, int32_t index, const char** text) {
    return parser->readStringAttribute(index, text) && *text != nullptr;
}

// Requests the link a required link attribute names: PE_CORRUPT_DATA when the attribute cannot be read,
// else what the request answers.
template <typename T>
PResult requestLinkAttribute(PObject* owner, PParser* parser, int32_t index, T** member) {
    const char* text = nullptr;
    if (!readLinkText(parser, index, &text)) {
        return PE_CORRUPT_DATA;
    }
    return PLinkResolver::requestLink<T>(owner, text, member);
}

// The registered key type a text attribute names; null when it is absent or names none.
PAnimationKeyType* readKeyTypeAttribute(PParser* parser, int32_t index);

// True when the reader stands on an element of exactly this type.
inline bool isAtElement(const PParser* parser, const PElementType* type) {
    return parser->getCurrentElement() == type;
}

inline PResult writeIntAttribute(PParser* writer, int32_t index, uint32_t value) {
    const int32_t out = (int32_t)value;
    return writer->writeAttribute(index, ATTRIBUTE_INT, &out);
}

inline PResult writeFloatAttribute(PParser* writer, int32_t index, float value) {
    return writer->writeAttribute(index, ATTRIBUTE_FLOAT, &value);
}

inline PResult writeTextAttribute(PParser* writer, int32_t index, const char* text) {
    return writer->writeAttribute(index, ATTRIBUTE_TEXT, text);
}

template <typename T> PResult writeLinkAttribute(PParser* writer, int32_t index, const T* const* member) {
    return writer->writeLink<T>(index, ATTRIBUTE_LINK, member);
}

// An element of the type without content: begin, then the attributes written by writeAttributes
// (a callable taking no arguments and answering a PResult), then its end.
template <typename F> PResult writeEmptyElement(PParser* writer, PElementType* type, F writeAttributes) {
    PResult result = writer->beginElement(type);
    if (result == PE_NO_ERROR) {
        result = writeAttributes();
    }
    return result == PE_NO_ERROR ? writer->endEmptyElement() : result;
}

/*
===============================================================================

    PFileTextList

    Texts of a list of child elements (link texts, names), copied as the
    children are read and kept until the list is read whole. A link member
    is known to the link resolver by its address, so the links of a list
    are requested once the list has its final place, and never moved
    while requests for them wait; the list grows with what the file
    delivers, not with its claims.

        PFileTextList links;
        ... per child: links.add(text) ...
        resize the list to links.getCount(), then request link i with links.get(i)

===============================================================================
*/
class PFileTextList {
public:
    PFileTextList() = default;
    ~PFileTextList();
    PFileTextList(const PFileTextList&) = delete;
    PFileTextList& operator=(const PFileTextList&) = delete;

    PResult add(const char* text); // a pooled copy at the end; PE_OUT_OF_MEMORY
    uint32_t getCount() const { return texts.size(); }
    const char* get(uint32_t index) { return texts[index]; }
    char* take(uint32_t index); // the copy, which the caller then owns

private:
    PWalkStack<char*, 8> texts;
};

} // namespace VRDX
