#pragma once

#include <string>
#include <vector>

// An adjustment in em added to the pen before a character when it follows `previous`.
struct BitmapFontKerningEntry {
    char previous = 0;
    float offset = 0.0f;
};

// The metrics of one printable character of a bitmap font, in em (1 is the font's full height).
struct BitmapFontCharacter {
    float advance = 0.0f;      // pen advance
    float glyphOffset = 0.0f;  // from the pen to the left edge of the glyph picture
    float glyphWidth = 0.0f;   // width of the glyph picture
    std::string atlasKey;      // atlas entry holding the picture
    std::vector<BitmapFontKerningEntry> kerningTable;

    // The kerning offset after `previous`, 0 when the table has none.
    float kerningAfter(char previous) const {
        for (const BitmapFontKerningEntry& entry : kerningTable) {
            if (entry.previous == previous) {
                return entry.offset;
            }
        }
        return 0.0f;
    }
};
