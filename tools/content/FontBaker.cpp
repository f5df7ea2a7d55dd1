/*
 * Bakes an outline font into one glyph atlas plus the JSON metrics for laying out text. Each
 * character is rendered by FreeType into a cell of common height, the cells are packed into
 * shelves, then painted with their outline and written as texture, atlas and "font.json". The list
 * of Glyph records carries the result of each pass to the next. The FreeType face stays open to
 * the end, because the kerning is read from it while the JSON is built.
 */
#include "tools/content/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/content/JsonWriter.h"

namespace {

constexpr int kCellHeight = 128;  // pixels per em: the font's full line height
constexpr int kPixelSize = 104;   // nominal size that makes ascender + descender fill the em
// Must stay at least as large as the outline's reach, which is ceil(3.5) = 4 pixels, or the
// outline would be cut off at the sides of the cell.
constexpr int kPad = 5;           // room for the outline on either side of a glyph
constexpr int kGap = 8;           // clear pixels between cells, for filtering and mipmaps
constexpr int kAtlasWidth = 2048;
constexpr int kAtlasHeight = 1024;
constexpr float kOutlineRadius = 3.5f;

// The pixel at column x and row y is coverage[y * width + x], with the padding included in width.
// The atlas position is unset until the packing pass.
struct Glyph {
    char character;
    std::vector<float> coverage;  // cell pixels, rows from the top
    int width = 0;                // cell width in pixels
    int bearing = 0;              // pixels from the pen to the cell's left edge
    float advance = 0;            // pixels
    int atlasX = 0, atlasY = 0;
};

// Builds the name that ties a character in "font.json" to its atlas region, so both must come from
// here: 'A' gives "glyph_65".
std::string atlasKey(char c) {
    return "glyph_" + std::to_string(static_cast<int>(c));
}

}  // namespace

// Every return of false comes before the first call on the writer, so a failed bake writes
// nothing.
bool writeBitmapFont(ResourceWriter& writer, const std::string& fontFile) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) {
        std::fprintf(stderr, "Error: Couldn't read the font %s\n", fontFile.c_str());
        // Closing the library also releases a face that opened but refused the size, so both
        // failures need just this call.
        FT_Done_FreeType(library);
        return false;
    }
    float unitsToPixels = static_cast<float>(kPixelSize) / static_cast<float>(face->units_per_EM);
    float lineHeight = static_cast<float>(face->ascender - face->descender) * unitsToPixels;
    // Centres the line in the cell and gives the baseline as a row from the top. The descender is
    // normally negative, so subtracting it adds its depth. With 1000 units per em, ascender 900
    // and descender -200, the line is 114.4 pixels high and the baseline is 6.8 + 93.6 = 100.4,
    // row 100.
    int baseline = static_cast<int>(std::lround(
        (kCellHeight - lineHeight) / 2.0f + static_cast<float>(face->ascender) * unitsToPixels));

    std::vector<Glyph> glyphs;
    for (int code = 32; code <= 126; ++code) {
        Glyph glyph;
        glyph.character = static_cast<char>(code);
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return false;
        }
        // The face has a single slot that the next FT_Load_Char overwrites, so everything needed
        // later is copied into the Glyph here.
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        int bitmapWidth = static_cast<int>(bitmap.width);
        glyph.width = bitmapWidth + 2 * kPad;
        glyph.bearing = slot->bitmap_left - kPad;
        // FreeType gives the advance in 1/64 pixel: 3328 means 52 pixels.
        glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
        glyph.coverage.assign(static_cast<size_t>(glyph.width) * kCellHeight, 0.0f);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // bitmap_top counts upwards from the baseline to the first bitmap row. With the
            // baseline at 100 and bitmap_top at 70, that row lands on cell row 30; rows outside
            // the cell are dropped.
            int y = baseline - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= kCellHeight) {
                continue;
            }
            for (int column = 0; column < bitmapWidth; ++column) {
                // Rows are pitch bytes apart, which can be more than the bitmap's width.
                uint8_t value = bitmap.buffer[static_cast<int>(row) * bitmap.pitch + column];
                glyph.coverage[static_cast<size_t>(y) * glyph.width + kPad + column] =
                    static_cast<float>(value) / 255.0f;
            }
        }
        glyphs.push_back(std::move(glyph));
    }

    // Shelf packing, in character order.
    int x = kGap, y = kGap;
    for (Glyph& glyph : glyphs) {
        // The gap on the right counts too: a cell 60 wide still fits at x = 1980, since 1980 + 60
        // + 8 = 2048, but at 1981 it starts a new shelf.
        if (x + glyph.width + kGap > kAtlasWidth) {
            x = kGap;
            y += kCellHeight + kGap;
        }
        glyph.atlasX = x;
        glyph.atlasY = y;
        x += glyph.width + kGap;
    }
    // Shelves start at y = 8 and are 136 apart, so the seventh ends at 960 with its gap and an
    // eighth would end at 1096, past the atlas.
    if (y + kCellHeight + kGap > kAtlasHeight) {
        std::fprintf(stderr, "Error: The glyphs don't fit the font atlas\n");
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }

    RgbaCanvas atlas(kAtlasWidth, kAtlasHeight);
    std::vector<AtlasRegion> regions;
    int reach = static_cast<int>(std::ceil(kOutlineRadius));
    for (const Glyph& glyph : glyphs) {
        // Reads beyond the cell count as empty, so the outline search can run over the edges
        // without bounds checks of its own.
        auto coverageAt = [&](int cx, int cy) {
            if (cx < 0 || cy < 0 || cx >= glyph.width || cy >= kCellHeight) {
                return 0.0f;
            }
            return glyph.coverage[static_cast<size_t>(cy) * glyph.width + cx];
        };
        for (int cy = 0; cy < kCellHeight; ++cy) {
            for (int cx = 0; cx < glyph.width; ++cx) {
                float ink = coverageAt(cx, cy);
                float outline = 0;
                for (int dy = -reach; dy <= reach; ++dy) {
                    for (int dx = -reach; dx <= reach; ++dx) {
                        float d = std::hypot(static_cast<float>(dx), static_cast<float>(dy));
                        // Full weight up to 3 pixels away, then a soft edge: about 0.39 at 3.61
                        // pixels and nothing from 4 on. Taking the maximum, not the sum, keeps the
                        // outline even where strokes are close together.
                        float weight = std::clamp(kOutlineRadius + 0.5f - d, 0.0f, 1.0f);
                        outline = std::max(outline, coverageAt(cx + dx, cy + dy) * weight);
                    }
                }
                outline *= 0.8f;
                // White ink composited over a black outline. The colour is divided by alpha
                // because it is stored unpremultiplied: ink 0.5 over outline 0.8 gives alpha 0.9
                // and white 0.56. Empty pixels take white 1, which avoids dividing by zero.
                float alpha = ink + outline * (1.0f - ink);
                float white = alpha > 0 ? ink / alpha : 1.0f;
                atlas.at(glyph.atlasX + cx, glyph.atlasY + cy) = {white, white, white, alpha};
            }
        }
        // Rows count from the top but the vertical texture coordinate from the bottom, hence the 1
        // - y. Cells on the first shelf run from 1 - 136/1024 = 0.867 up to 1 - 8/1024 = 0.992.
        regions.push_back({atlasKey(glyph.character),
                           static_cast<float>(glyph.atlasX) / kAtlasWidth,
                           static_cast<float>(glyph.atlasX + glyph.width) / kAtlasWidth,
                           1.0f - static_cast<float>(glyph.atlasY + kCellHeight) / kAtlasHeight,
                           1.0f - static_cast<float>(glyph.atlasY) / kAtlasHeight});
    }
    // The unused corner stays clear, so a lookup that falls back to (0, 0) draws nothing.
    writer.writeTexture("fonts/font_texture.json", "fonts/font.png", atlas, TextureSettings{});
    writer.writeAtlas("fonts/font_atlas.json", "fonts/font_texture.json", regions);

    // All metrics are divided by the cell height, so they don't depend on the resolution of the
    // atlas.
    float em = static_cast<float>(kCellHeight);
    JsonWriter json;
    json.beginObject()
        .number("format_version", 2)
        .string("atlas_name", "fonts/font_atlas.json")
        .beginObject("characters");
    for (const Glyph& glyph : glyphs) {
        json.beginObject(std::string(1, glyph.character))
            .number("advance", glyph.advance / em)
            .number("glyph_offset", static_cast<float>(glyph.bearing) / em)
            .number("glyph_width", static_cast<float>(glyph.width) / em)
            .string("atlas_key", atlasKey(glyph.character))
            .beginObject("kerning_table");
        // Every pair the font itself kerns by at least half a pixel.
        FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(glyph.character));
        // Each character's table is keyed by the character before it, so a pair is stored with its
        // right-hand member.
        for (const Glyph& previous : glyphs) {
            FT_Vector kerning;
            FT_UInt previousIndex =
                FT_Get_Char_Index(face, static_cast<FT_ULong>(previous.character));
            if (FT_Get_Kerning(face, previousIndex, index, FT_KERNING_UNFITTED, &kerning) != 0) {
                continue;
            }
            // Unfitted kerning is in 1/64 pixel and not rounded to whole pixels: -128 is -2
            // pixels, written as -0.015625.
            float pixels = static_cast<float>(kerning.x) / 64.0f;
            if (std::fabs(pixels) >= 0.5f) {
                json.number(std::string(1, previous.character), pixels / em);
            }
        }
        json.endObject().endObject();
    }
    json.endObject().endObject();
    writer.writeText("font.json", json.text());

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}
