/*
 * Checks how GLBitmapFont measures text, builds glyph quads and indexes, maps a width back to a
 * character, reads and writes its JSON form, and takes or borrows an atlas. Layout tests share the
 * small synthetic font of testCharacters(), whose round numbers let expected positions be worked
 * out by hand. File tests assemble JSON with allKeys() and fontJSON(), then parse it through
 * loadFont(). No atlas here gets a texture, so nothing reaches OpenGL and no context is set up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GLBitmapFont.h"
#include "graphics/GLTextureAtlas.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONSerializationContext.h"

namespace {

// Every character 0.5 em wide with a glyph from 0.05 to 0.45; 'V' kerns -0.1 after 'A' and
// 'b' kerns 0.2 after 'a'.
GLBitmapFont::Characters testCharacters() {
    GLBitmapFont::Characters characters;
    // The slot of a character is its code minus that of the space, so slot 0 is ' ' and slot 33 is
    // 'A'.
    for (size_t slot = 0; slot < GLBitmapFont::CHARACTER_COUNT; slot++) {
        characters[slot].advance = 0.5f;
        characters[slot].glyphOffset = 0.05f;
        characters[slot].glyphWidth = 0.4f;
        // The atlas key is the character itself, so an atlas entry named "V" supplies the texture
        // coordinates of the glyph 'V'.
        characters[slot].atlasKey = std::string(1, static_cast<char>(' ' + slot));
    }
    // 'A' is the exception to the 0.5 em advance: "AV" measures 0.75 + 0.5 - 0.1 = 1.15 em.
    characters['A' - ' '].advance = 0.75f;
    // A kerning table belongs to the right-hand character of a pair and is looked up by the one
    // before it, which is why "VA" is not kerned.
    characters['V' - ' '].kerningTable = {{'A', -0.1f}};
    characters['b' - ' '].kerningTable = {{'a', 0.2f}};
    return characters;
}

struct Quad {
    std::vector<TexturedVertex> vertices;
};

// Calls getStringVertices twice: with null buffers it only counts, then it fills a vector of
// exactly that size. The counters must start at 0 because the call adds to them. The index type
// and first index have no effect here, as no index buffer is passed.
std::vector<TexturedVertex> verticesOf(const GLBitmapFont& font, std::string_view text,
                                       float emHeight, Vector2f offset, Vector2f origin) {
    unsigned int vertexCount = 0;
    unsigned int indexCount = 0;
    font.getStringVertices(text, emHeight, offset, origin, GL_UNSIGNED_SHORT, 0, nullptr, nullptr,
                           &vertexCount, &indexCount);
    std::vector<TexturedVertex> vertices(vertexCount);
    font.getStringVertices(text, emHeight, offset, origin, GL_UNSIGNED_SHORT, 0, vertices.data(),
                           nullptr, nullptr, nullptr);
    return vertices;
}

TEST(GLBitmapFont, MeasuresWithKerningBetweenAdjacentPrintableCharacters) {
    GLBitmapFont font(testCharacters());
    struct Case {
        std::string text;
        float width;
    };
    // The string of control and high characters brackets the printable range: 0x7f is the first
    // code past '~'. Such characters add no width of their own and also end a kerning pair.
    const Case cases[] = {
        {"AV", 0.75f + 0.5f - 0.1f},
        {"A\tV", 0.75f + 0.5f},  // the tab breaks the pair
        {"VA", 1.25f},           // kerning depends on the order
        {"ab", 1.2f},
        {"\t\n\x7f\x80", 0.0f},
        {"", 0.0f},
    };
    for (const Case& test : cases) {
        EXPECT_FLOAT_EQ(font.measureString(test.text), test.width) << test.text;
    }
    // A C string measures up to its terminator.
    EXPECT_FLOAT_EQ(font.measureString("AV\0AV"), 1.15f);
}

TEST(GLBitmapFont, VerticesFollowThePenWithKerning) {
    GLBitmapFont font(testCharacters());
    auto atlas = GLTextureAtlas::create();
    // The entry's values are left, right, bottom, top, so 'V' spans s 0.5 to 0.75 and t 0.25 to
    // 0.5.
    atlas->setEntry("V", {0.5f, 0.75f, 0.25f, 0.5f});
    font.setTextureAtlas(atlas.get(), false);

    // The tab makes no quad, so both strings give two quads and vertex 4 is the first corner of
    // 'V' in either. With offset y 3 and em height 2 the quads run from y 3 to 5.
    std::vector<TexturedVertex> kerned = verticesOf(font, "AV", 2, {1, 3}, {0, 0});
    std::vector<TexturedVertex> apart = verticesOf(font, "A\tV", 2, {1, 3}, {0, 0});
    ASSERT_EQ(kerned.size(), 8u);
    ASSERT_EQ(apart.size(), 8u);
    // 'V' starts 0.1 em (0.2 units at em height 2) further left than without kerning.
    EXPECT_FLOAT_EQ(kerned[4].x, 1 + (0.75f - 0.1f + 0.05f) * 2);
    // Kerned, 'V' starts at 1 + 0.7 * 2 = 2.4; apart, at 1 + 0.8 * 2 = 2.6. The difference of two
    // rounded floats needs a tolerance.
    EXPECT_NEAR(apart[4].x - kerned[4].x, 0.2f, 1e-5f);
    // Upper-left, lower-left, lower-right, upper-right, with the atlas entry's corners.
    const TexturedVertex expected[4] = {{kerned[4].x, 5, 0.5f, 0.5f},
                                        {kerned[4].x, 3, 0.5f, 0.25f},
                                        {kerned[4].x + 0.8f, 3, 0.75f, 0.25f},
                                        {kerned[4].x + 0.8f, 5, 0.75f, 0.5f}};
    for (int corner = 0; corner < 4; corner++) {
        EXPECT_FLOAT_EQ(kerned[4 + corner].x, expected[corner].x);
        EXPECT_FLOAT_EQ(kerned[4 + corner].y, expected[corner].y);
        EXPECT_EQ(kerned[4 + corner].s, expected[corner].s);
        EXPECT_EQ(kerned[4 + corner].t, expected[corner].t);
    }
    // 'A' has no atlas entry: texture coordinates 0.
    EXPECT_EQ(kerned[0].s + kerned[0].t + kerned[2].s + kerned[2].t, 0.0f);
}

TEST(GLBitmapFont, RelativeOriginAndNegativeEmHeight) {
    GLBitmapFont font(testCharacters());
    // "ab" is 1.2 em wide: centred on (10, 20) at em height 1 it spans 9.4 to 10.6 and the line
    // runs from 19.5 to 20.5.
    std::vector<TexturedVertex> centred = verticesOf(font, "ab", 1, {10, 20}, {0.5f, 0.5f});
    ASSERT_EQ(centred.size(), 8u);
    EXPECT_FLOAT_EQ(centred[0].x, 9.4f + 0.05f);
    EXPECT_FLOAT_EQ(centred[1].y, 19.5f);
    EXPECT_FLOAT_EQ(centred[0].y, 20.5f);
    // Vertex 6 is the lower-right corner of 'b'. The pen starts at 9.4, moves 0.5 for 'a' and 0.2
    // for kerning, and the glyph ends 0.45 further on, at 10.55.
    EXPECT_FLOAT_EQ(centred[6].x, 9.4f + 0.5f + 0.2f + 0.45f);

    // A negative em height mirrors vertically; the text still runs to the right.
    std::vector<TexturedVertex> mirrored = verticesOf(font, "ab", -1, {0, 0}, {0, 0});
    EXPECT_FLOAT_EQ(mirrored[0].y, -1);  // "top" edge
    EXPECT_FLOAT_EQ(mirrored[1].y, 0);
    EXPECT_GT(mirrored[4].x, mirrored[0].x);
}

TEST(GLBitmapFont, IndexesAndCountersCoverOnlyPrintableCharacters) {
    GLBitmapFont font(testCharacters());
    // The counters start away from zero to show that the call adds to them and leaves them alone
    // when nothing is printable.
    unsigned int vertexCount = 5;
    unsigned int indexCount = 7;
    font.getStringVertices("\t\n", 1, {}, {}, GL_UNSIGNED_SHORT, 0, nullptr, nullptr, &vertexCount,
                           &indexCount);
    EXPECT_EQ(vertexCount, 5u);
    EXPECT_EQ(indexCount, 7u);

    TexturedColoredVertex vertices[8];
    uint16_t indexes[12];
    // Two printable characters add 8 vertices and 12 indexes, giving 13 and 19. The indexes start
    // at the given 100, whatever the counters hold, and the second quad follows at 104 because the
    // tab leaves no gap.
    font.getStringVerticesWithColor("a\tb", 1, {}, {}, {1, 0.5f, 0, 1}, GL_UNSIGNED_SHORT, 100,
                                    vertices, indexes, &vertexCount, &indexCount);
    EXPECT_EQ(vertexCount, 13u);
    EXPECT_EQ(indexCount, 19u);
    EXPECT_EQ(std::vector<uint16_t>(indexes, indexes + 12),
              (std::vector<uint16_t>{100, 101, 102, 102, 103, 100, 104, 105, 106, 106, 107, 104}));
    // Vertex 7 is the last corner of 'b', so the colour must have reached the end of the second
    // quad.
    EXPECT_EQ(vertices[7].g, 0.5f);
    EXPECT_EQ(vertices[7].a, 1.0f);

    uint8_t small[12];
    // The return value is the number of indexes, six per printable character, and is also given
    // when the buffer is null.
    EXPECT_EQ(font.getStringIndexes("x\ty", GL_UNSIGNED_BYTE, 4, small), 12u);
    EXPECT_EQ(std::vector<uint8_t>(small, small + 12),
              (std::vector<uint8_t>{4, 5, 6, 6, 7, 4, 8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(font.getStringIndexes("xyz", GL_UNSIGNED_SHORT, 0, nullptr), 18u);
}

// Each neighbour takes half the kerning into its cell. For "ab" that gives 0.5 + 0.1 for both; for
// "AV" it gives 0.75 - 0.05 and 0.5 - 0.05. The leading flag is true in the first half of a cell,
// so for 'a' it flips at 0.3.
TEST(GLBitmapFont, HitTestingSplitsKerningBetweenNeighbours) {
    GLBitmapFont font(testCharacters());
    struct Case {
        std::string text;
        float position;
        size_t index;
        bool leading;
    };
    // "ab": cells 0.6 and 0.6 (kerning 0.2 shared); "AV": 0.7 and 0.45.
    const Case cases[] = {
        {"ab", 0.0f, 0, true},
        {"ab", 0.29f, 0, true},
        {"ab", 0.31f, 0, false},
        {"ab", 0.6f, 1, true},
        {"ab", 1.0f, 1, false},
        {"ab", 5.0f, 1, false},
        {"AV", 0.69f, 0, false},
        {"AV", 0.7f, 1, true},
        {"AV", 0.95f, 1, false},
        {"a\tb", 0.55f, 2, true},
        {"a\tb", 0.4f, 0, false},
        {"\t", 0.0f, 0, false},
        {"", 0.0f, GLBitmapFont::NO_INDEX, false},
    };
    // A position past the end gives the trailing side of the last character. Indexes count
    // unprintable characters too: in "a\tb" the 'b' is index 2, and its cell starts at 0.5 because
    // the tab removes the kerning.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text + " at " + std::to_string(test.position));
        // Starting from the opposite value makes a call that leaves the flag unwritten fail.
        bool leading = !test.leading;
        EXPECT_EQ(font.indexAtWidth(test.text, test.position, &leading), test.index);
        EXPECT_EQ(leading, test.leading);
    }
    EXPECT_EQ(font.indexAtWidth("ab", 0.7f, nullptr), 1u);
}

// A font file with the given version and character keys; 'V' has the given kerning table.
std::string fontJSON(int version, const std::vector<std::string>& keys,
                     const std::string& kerning = R"({"A": -0.1})") {
    std::string text = "{\"format_version\": " + std::to_string(version) +
                       ", \"atlas_name\": \"font_atlas.json\", \"characters\": {";
    for (size_t index = 0; index < keys.size(); index++) {
        // A quote or backslash must be escaped to keep the JSON valid. Other keys go in unchanged,
        // so a caller can pass an escape sequence such as the one for a tab.
        std::string key =
            keys[index] == "\"" || keys[index] == "\\" ? "\\" + keys[index] : keys[index];
        // The atlas key carries the position in the list. With allKeys() that equals the
        // character's slot, so '!' gets "glyph_1" and '~' gets "glyph_94".
        text += (index > 0 ? ", \"" : "\"") + key +
                "\": {\"advance\": 0.5, \"glyph_offset\": 0.05, \"glyph_width\": 0.4, "
                "\"atlas_key\": \"glyph_" +
                std::to_string(index) +
                "\", \"kerning_table\": " + (keys[index] == "V" ? kerning : "{}") + "}";
    }
    return text + "}}";
}

// Gives 95 one-character keys in code order. The loop variable stops at 127, which still fits a
// signed char.
std::vector<std::string> allKeys() {
    std::vector<std::string> keys;
    for (char c = ' '; c <= '~'; c++) {
        keys.emplace_back(1, c);
    }
    return keys;
}

// The status is checked before deserializing, so a null font means its content was refused and not
// that the text failed to parse. A function returning a value cannot use the ASSERT macros, hence
// EXPECT.
std::unique_ptr<GLBitmapFont> loadFont(const std::string& json) {
    auto context = JSONDeserializationContext::createWithString(json);
    EXPECT_EQ(context->status, 0);
    return GLBitmapFont::deserialize(*context);
}

TEST(GLBitmapFont, LoadsAndSavesTheFontFile) {
    auto font = loadFont(fontJSON(2, allKeys()));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->atlasName, "font_atlas.json");
    // Loading only records the atlas name; the atlas itself is attached through setTextureAtlas.
    EXPECT_EQ(font->atlas, nullptr);
    EXPECT_EQ(font->character('!').atlasKey, "glyph_1");
    // The file gives 'A' the same 0.5 advance as the rest, so "AV" is 0.5 + 0.5 - 0.1 here and not
    // 1.15.
    EXPECT_FLOAT_EQ(font->measureString("AV"), 0.9f);

    auto writer = JSONSerializationContext::create();
    font->serialize(*writer);
    auto text = writer->writeToString(JSON_EMITTER_FORMAT_COMPACT);
    ASSERT_TRUE(text);
    EXPECT_LT(text->find("\" \""), text->find("\"~\""));
    auto reread = loadFont(*text);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->character('~').atlasKey, "glyph_94");
    ASSERT_EQ(reread->character('V').kerningTable.size(), 1u);
    EXPECT_EQ(reread->character('V').kerningTable[0].previous, 'A');
    EXPECT_FLOAT_EQ(reread->character('V').kerningTable[0].offset, -0.1f);
}

// Each case spoils one thing in an otherwise good file. Versions 1 and 3 enclose the accepted 2.
// The over-long, repeated and unprintable keys keep the number of keys at 95, so a check of the
// count alone would miss them. The last two spoil a kerning key and a kerning offset.
TEST(GLBitmapFont, RejectsMalformedFontFiles) {
    std::vector<std::string> missingOne = allKeys();
    missingOne.pop_back();
    std::vector<std::string> longKey = allKeys();
    longKey[33] = "ab";
    std::vector<std::string> repeated = allKeys();
    repeated[94] = "}";  // '}' twice, '~' missing
    std::vector<std::string> unprintable = allKeys();
    unprintable[0] = "\\t";
    const std::string cases[] = {
        fontJSON(1, allKeys()),
        fontJSON(3, allKeys()),
        fontJSON(2, missingOne),
        fontJSON(2, longKey),
        fontJSON(2, repeated),
        fontJSON(2, unprintable),
        fontJSON(2, allKeys(), R"({"A": -0.1, "Ab": 0.2})"),
        fontJSON(2, allKeys(), R"({"A": "wide"})"),
    };
    for (const std::string& json : cases) {
        EXPECT_EQ(loadFont(json), nullptr) << json.substr(0, 60);
    }
}

TEST(GLBitmapFont, OwnsOnlyAtlasesHandedOver) {
    GLBitmapFont font(testCharacters());
    auto borrowed = GLTextureAtlas::create();
    font.setTextureAtlas(borrowed.get(), false);
    EXPECT_FALSE(font.atlasOwned());
    // release() gives up the unique_ptr's hold, so the font becomes the only owner.
    font.setTextureAtlas(GLTextureAtlas::create().release(), true);
    EXPECT_TRUE(font.atlasOwned());
    font.setTextureAtlas(borrowed.get(), false);
    EXPECT_FALSE(font.atlasOwned());
    EXPECT_EQ(font.atlas, borrowed.get());
    // Drawing without a texture draws nothing (and needs no OpenGL).
    font.drawString_legacy("AV", 1, 0, 0);
    // The draw above had an atlas without a texture; this one has no atlas at all.
    font.setTextureAtlas(nullptr, false);
    font.drawString_legacy("AV", 1, 0, 0);
}

}  // namespace
