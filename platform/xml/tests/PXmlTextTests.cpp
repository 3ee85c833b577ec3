#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

// The deepest element nesting of a parsed tree, walked with an explicit stack.
uint32_t treeDepth(const TiXmlNode* root) {
    uint32_t deepest = 0;
    std::vector<std::pair<const TiXmlNode*, uint32_t>> pending = {{root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
            pending.push_back({child, child->ToElement() != nullptr ? depth + 1 : depth});
        }
    }
    return deepest;
}

std::string nested(uint32_t levels, const std::string& open = "<a>", const std::string& close = "</a>") {
    std::string text;
    for (uint32_t i = 0; i < levels; i++) {
        text += open;
    }
    for (uint32_t i = 0; i < levels; i++) {
        text += close;
    }
    return text;
}

// The scan against hand-counted nestings: what hides a '<' from the parser hides it from the scan.
TEST(PXmlTextTest, MeasuresTheNestingAsTheParserSeesIt) {
    const struct {
        const char* name;
        std::string text;
        uint32_t depth;
    } cases[] = {
        {"empty", "", 0},
        {"siblings", "<r><a/><a></a><a x='1'/></r>", 2},
        {"comment", "<r><!-- <a><a><a> --></r>", 1},
        {"CDATA", "<r><![CDATA[<a><a><a>]]></r>", 1},
        {"quoted >", "<r><a v=\">\" w='/>'><b/></a></r>", 3},
        {"quoted <", "<r v=\"<a><a>\"/>", 1},
        {"declaration", "<?xml version=\"1.0\"?><r><a/></r>", 2},
        {"an instruction ends at its first >, as the parser ends it", "<?style <a><a>?><r/>", 2},
        {"doctype", "<!DOCTYPE r><r/>", 1},
        {"unknown", "<r>< a><1a></r>", 1},
        {"stray end tags", "</a></a><r><a/></r>", 2},
        {"deep", nested(300), 300},
        {"deep with text", nested(40, "<a>text ", "</a>\n"), 40},
        {"zero ends it", std::string("<r>\0<a><a></a></a></r>", 22), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PXmlText::measureDepth(c.text.data(), c.text.size(), TIXML_ENCODING_UTF8).deepest, c.depth);
        EXPECT_EQ(PXmlText::measureDepth(c.text.data(), c.text.size(), TIXML_ENCODING_UNKNOWN).deepest, c.depth);
    }
}

// The parser's own tree is never deeper than the scan says, whatever broken UTF-8 sequence stands before a
// quote or an end tag (the parser then steps over them) and whatever encoding the document ends up in.
TEST(PXmlTextTest, NeverCountsLessThanTheParserNests) {
    const std::string shapes[] = {
        "<r a=\"#\" \"><b><b><b></b></b></b>\"/>",
        "<r><b>#</b><b>#</b><b>#</b><b></b></b></b></r>",
        "<r a='#' '><b><b></b></b>'/>",
        "<r><b a=\"#\"/><b>#<![CDATA[x]]></b></r>",
    };
    const std::string prologues[] = {"", "\xef\xbb\xbf", "<?xml version=\"1.0\"?>",
                                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"};
    for (const TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
        for (const std::string& prologue : prologues) {
            for (const std::string& shape : shapes) {
                for (int lead = 0x80; lead < 0x100; lead++) {
                    std::string text = prologue + shape;
                    for (size_t at = text.find('#'); at != std::string::npos; at = text.find('#')) {
                        text[at] = (char)lead;
                    }
                    TiXmlDocument document;
                    PXmlText::parse(&document, text.data(), text.size(), encoding);
                    const uint32_t scanned = PXmlText::measureDepth(text.data(), text.size(), encoding).deepest;
                    ASSERT_GE(scanned, treeDepth(&document))
                        << "lead " << lead << " in " << prologue << shape << " (" << (int)encoding << ")";
                }
            }
        }
    }
}

// Up to the bound a text parses as before; one level more is refused before the parser sees it, with the line
// of the element that crossed the bound; far deeper texts are refused in linear time.
TEST(PXmlTextTest, RefusesTextsNestedDeeperThanTheBound) {
    const std::string edge = nested(PXmlText::MAX_DEPTH, "<a v=\"1\">\n");
    TiXmlDocument accepted;
    PXmlText::Depth depth;
    ASSERT_TRUE(PXmlText::parse(&accepted, edge.data(), edge.size(), TIXML_ENCODING_UTF8, &depth));
    EXPECT_FALSE(accepted.Error()) << accepted.ErrorDesc();
    EXPECT_EQ(treeDepth(&accepted), PXmlText::MAX_DEPTH);
    EXPECT_EQ(depth.deepest, PXmlText::MAX_DEPTH);
    EXPECT_EQ(depth.line, 0);

    for (const uint32_t levels : {PXmlText::MAX_DEPTH + 1, 1200u, 50000u, 1000000u}) {
        SCOPED_TRACE(levels);
        const std::string deep = nested(levels, "<a v=\"1\">\n");
        TiXmlDocument refused;
        EXPECT_FALSE(PXmlText::parse(&refused, deep.data(), deep.size(), TIXML_ENCODING_UNKNOWN, &depth));
        EXPECT_EQ(depth.deepest, levels);
        EXPECT_EQ(depth.line, (int)PXmlText::MAX_DEPTH + 1);
        EXPECT_EQ(refused.FirstChild(), nullptr);
    }
}

} // namespace
} // namespace VRDX
