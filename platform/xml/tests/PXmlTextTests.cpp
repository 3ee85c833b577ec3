#include <gtest/gtest.h>

#include <string>

#include "platform/xml/PXmlText.h"

namespace VRDX {
namespace {

// What the document holds: its error state and its printed form.
std::string printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return std::to_string(document.Error()) + ":" + printer.CStr();
}

// Texts that end inside a UTF-8 sequence (an attribute value, an element name, an entity): what lies in memory
// behind the given bytes never becomes part of the document.
TEST(PXmlTextTest, NothingBehindTheTextIsRead) {
    const std::string texts[] = {
        "\xef\xbb\xbf<Settings><Property name=\"Windowed\" value=\"0\xd1",
        "<t>&\xc7\xc7\xc7\xc7",
        "<Root attribute='\xe2\x82",
        "<\xf0\x9f",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The same bytes followed by a second document the parser could take for more of the first.
        const std::string behind = text + std::string(1, '\0') + "\"/><Property name=\"Bloom\" value=\"1\"/></Settings>";
        TiXmlDocument alone;
        PXmlText::parse(&alone, text.data(), text.size(), TIXML_ENCODING_UTF8);
        TiXmlDocument followed;
        PXmlText::parse(&followed, behind.data(), text.size(), TIXML_ENCODING_UTF8);
        EXPECT_EQ(printed(followed), printed(alone));
        EXPECT_TRUE(alone.Error());
    }
}

TEST(PXmlTextTest, ParsesWholeDocuments) {
    const std::string text = "<Settings><Property name=\"Bloom\" value=\"1\"/></Settings>";
    TiXmlDocument document;
    PXmlText::parse(&document, text.data(), text.size(), TIXML_ENCODING_UNKNOWN);
    ASSERT_FALSE(document.Error());
    const TiXmlElement* property = document.RootElement()->FirstChildElement("Property");
    ASSERT_NE(property, nullptr);
    EXPECT_STREQ(property->Attribute("value"), "1");
}

} // namespace
} // namespace VRDX
