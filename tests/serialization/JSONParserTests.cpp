/*
 * These tests fix what the parser accepts, the tree it builds and the exact error it gives for
 * text it rejects. Most are tables of input and expected result, run through loadString; a
 * rejected text must return null and fill in a code, a description and a position. Unescaping is
 * also tested by itself, because it can fail on its own. The remaining tests cover text without a
 * terminator, very deep nesting, and loading from a file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "serialization/JSONEmitter.h"
#include "serialization/JSONParser.h"

namespace {

using namespace std::string_literals;

TEST(JSONParser, ParsesDocuments) {
    std::unique_ptr<JSONNode> empty = JSONParser::loadString("[]");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, JSON_TYPE_ARRAY);
    EXPECT_EQ(empty->count(), 0u);
    // A root has no key at all, which differs from having an empty one.
    EXPECT_FALSE(empty->key);
    ASSERT_NE(JSONParser::loadString(" \t{}\r\n"), nullptr);

    std::unique_ptr<JSONNode> root = JSONParser::loadString(
        "\n {\"a\": [1, 2], \"b\" :{\"c\":null}, \"a\":true, \"s\":\"x\",\"f\":false}\n ");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->type, JSON_TYPE_OBJECT);
    // Five members, because the second "a" is counted as well: a, b, a, s, f.
    ASSERT_EQ(root->count(), 5u);
    const JSONNode& a = root->subitems[0];
    EXPECT_EQ(*a.key, "a");
    ASSERT_EQ(a.type, JSON_TYPE_ARRAY);
    ASSERT_EQ(a.count(), 2u);
    EXPECT_FALSE(a.subitems[1].key);
    EXPECT_EQ(a.subitems[1].number, 2.0);
    EXPECT_EQ(root->subitems[1].subitems[0].type, JSON_TYPE_NULL);
    EXPECT_EQ(*root->subitems[1].subitems[0].key, "c");
    EXPECT_EQ(root->subitems[2].type, JSON_TYPE_BOOLEAN);
    EXPECT_TRUE(root->subitems[2].boolean);
    EXPECT_EQ(root->subitems[3].string, "x");
    EXPECT_FALSE(root->subitems[4].boolean);
    // Repeated keys stay separate members; lookup finds the first.
    EXPECT_EQ(root->subitemIndexForKey("a"), 0u);
    EXPECT_EQ(root->subitemIndexForKey("f"), 4u);
    EXPECT_EQ(root->subitemIndexForKey("zz"), JSON_SUBITEM_NOT_FOUND);
    // This node is an array, whose elements carry no keys, so a lookup finds nothing instead of
    // failing.
    EXPECT_EQ(a.subitemIndexForKey("a"), JSON_SUBITEM_NOT_FOUND);
}

TEST(JSONParser, Numbers) {
    std::unique_ptr<JSONNode> root =
        JSONParser::loadString("[-0, 0.5, 1E+3, 2e-2, 123456789012, -7.25e1, 1e999, 1e-999]");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->count(), 8u);
    EXPECT_EQ(root->subitems[0].number, 0.0);
    // The comparison with 0.0 also holds for -0.0, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(root->subitems[0].number));
    EXPECT_EQ(root->subitems[1].number, 0.5);
    EXPECT_EQ(root->subitems[2].number, 1000.0);
    EXPECT_EQ(root->subitems[3].number, 0.02);
    EXPECT_EQ(root->subitems[4].number, 123456789012.0);
    EXPECT_EQ(root->subitems[5].number, -72.5);
    // Beyond a double's range: what the standard conversion gives.
    EXPECT_EQ(root->subitems[6].number, HUGE_VAL);
    // Too small for a double, so the value underflows to zero; the document is still accepted.
    EXPECT_EQ(root->subitems[7].number, 0.0);
}

TEST(JSONParser, Strings) {
    struct Case {
        // std::string and not a C string, so that a case can contain NUL bytes.
        std::string json;
        std::string expected;
    };
    const Case cases[] = {
        {R"(["plain"])", "plain"},
        {"[\"raw\ttab\"]", "raw\ttab"},
        {R"(["\"\\\/\b\f\n\r\t"])", "\"\\/\b\f\n\r\t"},
        {R"(["\q"])", "q"},  // an unknown escape stands for its letter
        {R"(["\u0041\u00e9"])", "A\xC3\xA9"},
        {R"(["\uD83D\uDE00"])", "\xF0\x9F\x98\x80"},
        {R"(["a\u0000b"])", "a\0b"s},
        {"[\"\xFF\xFE bytes\"]", "\xFF\xFE bytes"},
        {R"([""])", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<JSONNode> root = JSONParser::loadString(c.json);
        ASSERT_NE(root, nullptr) << c.json;
        EXPECT_EQ(root->subitems[0].string, c.expected) << c.json;
    }
    std::unique_ptr<JSONNode> keyed = JSONParser::loadString(R"({"k\u0000\"y": 1})");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(*keyed->subitems[0].key, "k\0\"y"s);
    // The lookup has to compare the whole key: one that stopped at the NUL would see just "k".
    EXPECT_EQ(keyed->subitemIndexForKey("k\0\"y"s), 0u);
}

TEST(JSONParser, Unescape) {
    EXPECT_EQ(unescapeJSONString(""), "");
    EXPECT_EQ(unescapeJSONString(R"(\u12G4)"), "\x12");  // read as "%4x" would
    // Surrogates count only as a high one directly followed by a low one. Alone, in reverse order
    // or with a character between them, the whole string is refused.
    EXPECT_FALSE(unescapeJSONString(R"(\uD800)"));
    EXPECT_FALSE(unescapeJSONString(R"(\uDE00\uD83D)"));
    EXPECT_FALSE(unescapeJSONString(R"(\uD83Dx\uDE00)"));
    EXPECT_FALSE(unescapeJSONString(R"(\u12)"));
    EXPECT_FALSE(unescapeJSONString(R"(\uXYZW)"));
    EXPECT_FALSE(unescapeJSONString("\\"));
}

// An editor's byte-order mark before the document is skipped; one anywhere else is an error.
TEST(JSONParser, AByteOrderMarkBeforeTheDocumentIsSkipped) {
    std::unique_ptr<JSONNode> root = JSONParser::loadString("\xEF\xBB\xBF{\"a\": 1}");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, JSON_TYPE_OBJECT);
    JSONParseError error;
    // A mark anywhere else is no white space.
    const std::string markInside = std::string("{\"a\": \xEF\xBB\xBF") + "1}";
    // markInside is joined from two literals because a hex escape takes in every hex digit after
    // it, so the 1 would become part of \xBF.
    EXPECT_EQ(JSONParser::loadString(markInside, &error), nullptr);
    EXPECT_EQ(JSONParser::loadString("\xEF\xBB\xBF{\"a\" 1}", &error), nullptr);
    // In {"a" 1} the 1 has index 5; had the three bytes of the mark been counted, it would be 8.
    EXPECT_EQ(error.lineCharIndex, 5);  // counted after the mark
}

TEST(JSONParser, Errors) {
    struct Case {
        std::string text;
        int32_t code;
        const char* description;
        // Where the offending token starts, or the end of the text when the next token is missing.
        size_t charIndex;
    };
    // The codes are plain numbers, so renumbering the enum breaks these cases. A malformed token
    // is reported at its start: [1.5.2] fails at 1. In [truex] the word true is taken first, so
    // the error is a missing comma at 5, while [nul] never forms a value and fails at 1. Text
    // ending after an object key counts as a missing colon (3) and not as an early end (4).
    const Case cases[] = {
        {"", 0, "Didn't find \"[\" or \"{\" at beginning of document", 0},
        {"  ", 0, "Didn't find \"[\" or \"{\" at beginning of document", 2},
        {"\"text\"", 0, "Didn't find \"[\" or \"{\" at beginning of document", 0},
        {"[1] x", 5, "Extra data after expected end of file", 4},
        {"[1][2]", 5, "Extra data after expected end of file", 3},
        {"[1,]", 5, "Unexpected token when seeking value", 3},
        {"[,1]", 5, "Unexpected comma when seeking value", 1},
        {"{,}", 5, "Unexpected comma when seeking key", 1},
        {"[1 2]", 5, "Unexpected token when seeking comma", 3},
        {"[1", 4, "Unexpected end of file when seeking comma", 2},
        {"[", 4, "Unexpected end of file when seeking value", 1},
        {"{", 4, "Unexpected end of file when seeking object key", 1},
        {"{\"a\" 1}", 3, "Object key not followed by colon", 5},
        {"{\"a\"", 3, "Object key not followed by colon", 4},
        {"{1:2}", 1, "Didn't get object key string when expected", 1},
        {"{\"a\":1,}", 1, "Didn't get object key string when expected", 7},
        {"{\"a\":}", 5, "Unexpected token when seeking value", 5},
        {"[01]", 5, "Unexpected token when seeking value", 1},
        {"[+1]", 5, "Unexpected token when seeking value", 1},
        {"[.5]", 5, "Unexpected token when seeking value", 1},
        {"[1.]", 5, "Unexpected token when seeking value", 1},
        {"[1e]", 5, "Unexpected token when seeking value", 1},
        {"[1.5.2]", 5, "Unexpected token when seeking value", 1},
        {"[-]", 5, "Unexpected token when seeking value", 1},
        {"[truex]", 5, "Unexpected token when seeking comma", 5},
        {"[nul]", 5, "Unexpected token when seeking value", 1},
        {"[\"a\nb\"]", 5, "Unexpected token when seeking value", 1},
        {"[\"a\0b\"]"s, 5, "Unexpected token when seeking value", 1},
        {"[1}", 5, "Unexpected token when seeking comma", 2},
        {"{\"a\":1]", 5, "Unexpected token when seeking comma", 6},
        // Cut off inside a token: the document ended too early.
        {"[\"abc", 4, "Unexpected end of file when seeking value", 1},
        {"[\"abc\\", 4, "Unexpected end of file when seeking value", 1},
        {"[1.", 4, "Unexpected end of file when seeking value", 1},
        {"{\"ab", 4, "Unexpected end of file when seeking object key", 1},
        {"[\"\\uD800\"]", 2, "Couldn't unescape value string", 1},
        {"[\"\\u12\"]", 2, "Couldn't unescape value string", 1},
        {"{\"\\uDC00\":1}", 2, "Couldn't unescape key string", 1},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so values left by one case cannot satisfy the next.
        JSONParseError error;
        EXPECT_EQ(JSONParser::loadString(c.text, &error), nullptr) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        // Compares the characters; EXPECT_EQ on two C strings would compare pointers.
        EXPECT_STREQ(error.description, c.description) << c.text;
        EXPECT_EQ(error.charIndex, c.charIndex) << c.text;
    }
}

TEST(JSONParser, ErrorPositionCountsLines) {
    JSONParseError error;
    EXPECT_EQ(JSONParser::loadString("[\n1,\n2, x]", &error), nullptr);
    EXPECT_EQ(error.charIndex, 8u);
    EXPECT_EQ(error.lineIndex, 2);
    EXPECT_EQ(error.lineCharIndex, 3);

    EXPECT_EQ(JSONParser::loadString("{\n\"a\": 1,\r\n\t\"b\": 2\n\n", &error), nullptr);
    EXPECT_EQ(error.code, JSON_PARSE_ERROR_UNEXPECTED_EOF);
    // Four newlines in total: \r\n counts as one line break. The text ends right after the last,
    // hence column 0.
    EXPECT_EQ(error.lineIndex, 4);
    EXPECT_EQ(error.lineCharIndex, 0);
}

TEST(JSONParser, TextNeedsNoTerminator) {
    const char text[] = {'[', '1', '2', ']', '3'};
    // The view covers [12] and leaves out the 3 behind it. Reading past the view would meet that 3
    // and report extra data.
    std::unique_ptr<JSONNode> root = JSONParser::loadString(std::string_view(text, 4));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->subitems[0].number, 12.0);
    JSONParseError error;
    // Just [1 is in view, so neither the 2 nor the bracket after it may be used to complete the
    // document.
    EXPECT_EQ(JSONParser::loadString(std::string_view(text, 2), &error), nullptr);
    EXPECT_EQ(error.code, JSON_PARSE_ERROR_UNEXPECTED_EOF);
}

TEST(JSONParser, DeepNestingIsSafe) {
    // Deep enough that one call frame per level would be likely to exhaust the stack. Parsing,
    // copying, emitting and destroying the trees all have to cope with it.
    const size_t depth = 200000;
    std::string text = std::string(depth, '[') + std::string(depth, ']');
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
    ASSERT_NE(root, nullptr);
    std::unique_ptr<JSONNode> copy = root->copy();
    std::optional<std::string> emitted =
        JSONEmitter::writeString(*copy, JSON_EMITTER_FORMAT_COMPACT);
    ASSERT_TRUE(emitted);
    EXPECT_EQ(*emitted, text);

    JSONParseError error;
    // The brackets are never closed, so the parser fails while 200000 containers are still open
    // and must then discard them.
    EXPECT_EQ(JSONParser::loadString(std::string(depth, '['), &error), nullptr);
    EXPECT_EQ(error.code, JSON_PARSE_ERROR_UNEXPECTED_EOF);
    EXPECT_EQ(error.charIndex, depth);
}

TEST(JSONParser, LoadFile) {
    // The fixtures macro must expand to a string literal, since it is joined to the path by
    // literal concatenation.
    std::unique_ptr<JSONNode> root =
        JSONParser::loadFile(DRIFTMOOR_FIXTURES_DIR "/serialization/sample.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->subitems[root->subitemIndexForKey("format_version")].number, 1.0);

    JSONParseError error;
    error.charIndex = 77;
    EXPECT_EQ(JSONParser::loadFile(DRIFTMOOR_FIXTURES_DIR "/serialization/missing.json", &error),
              nullptr);
    EXPECT_EQ(error.code, JSON_PARSE_ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(error.description, "File not found");
}

}  // namespace
