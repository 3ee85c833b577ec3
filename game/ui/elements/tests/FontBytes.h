#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/ui/elements/cFont.h"

// A font file made field by field: every block is written with its real size unless a claim is given. Record c
// is 10 x height texels at (2c, c), offset (1, 2), advance 12.
struct cTestFontBytes {
    uint16_t scaleWidth = 256, scaleHeight = 128;
    uint32_t records = 128;
    uint16_t glyphHeight = 20;                  // record c is c % 7 + glyphHeight high
    bool sameHeight = false;                    // every record glyphHeight high
    std::string pageName = std::string("PAGE_0.DDS", 11);  // with its terminator
    std::vector<cKerningPair> pairs;
    int64_t charsClaim = -1;                    // the chars block's size field, when not its size
    uint32_t commonSize = 15;

    static void Put16(std::string& out, uint32_t v) {
        out += (char)(v & 0xff);
        out += (char)(v >> 8 & 0xff);
    }
    static void Put32(std::string& out, uint32_t v) {
        Put16(out, v & 0xffff);
        Put16(out, v >> 16);
    }
    static void Block(std::string& out, uint8_t type, const std::string& data, int64_t claim = -1) {
        out += (char)type;
        Put32(out, claim >= 0 ? (uint32_t)claim : (uint32_t)data.size());
        out += data;
    }

    std::string Build(bool kerning) const {
        std::string out = "BMF\x03";
        Block(out, 1, std::string(14, '\0') + "Face");
        std::string common(commonSize, '\0');
        if (commonSize >= 8) {
            common[4] = (char)(scaleWidth & 0xff), common[5] = (char)(scaleWidth >> 8);
            common[6] = (char)(scaleHeight & 0xff), common[7] = (char)(scaleHeight >> 8);
        }
        Block(out, 2, common);
        Block(out, 3, pageName);
        std::string chars;
        for (uint32_t c = 0; c < records; c++) {
            Put32(chars, c);
            Put16(chars, c * 2), Put16(chars, c), Put16(chars, 10), Put16(chars, glyphHeight == 0 || sameHeight ? glyphHeight : c % 7 + glyphHeight);
            Put16(chars, 1), Put16(chars, 2), Put16(chars, 12);
            chars += '\0', chars += '\x0f';
        }
        Block(out, 4, chars, charsClaim);
        if (kerning) {
            std::string data;
            for (const cKerningPair& pair : pairs) {
                Put32(data, pair.first), Put32(data, pair.second), Put16(data, (uint16_t)pair.amount);
            }
            Block(out, 5, data);
        }
        return out;
    }
};

