/*
 * These tests check the text the emitter produces in its compact, single-line and multi-line
 * formats, and the errors it reports when it refuses a tree. Trees are built by hand, mostly
 * through two small helpers, and the output is compared with exact strings. Where the concern is
 * lost data rather than layout, the text is also fed back through the parser and compared with the
 * original value. The last test writes a real temporary file and reads its bytes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "framework/IOUtilities.h"
#include "serialization/JSONEmitter.h"
#include "serialization/JSONParser.h"

namespace {

using namespace std::string_literals;

// Takes the node by value, so a temporary can be given a key and moved straight into a parent. The
// key is a C string and therefore ends at its first NUL byte.
JSONNode member(const char* key, JSONNode value) {
    value.key = std::string(key);
    return value;
}

// {"a": 1, "b": [true, {}]}
JSONNode sampleTree() {
    JSONNode root(JSON_TYPE_OBJECT);
    root.subitems.push_back(member("a", JSONNode::makeNumber(1)));
    JSONNode b(JSON_TYPE_ARRAY);
    b.subitems.push_back(JSONNode::makeBoolean(true));
    b.subitems.push_back(JSONNode(JSON_TYPE_OBJECT));
    root.subitems.push_back(member("b", std::move(b)));
    return root;
}

// EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
// value. A failed emission yields an empty string, so the caller's comparison runs without
// touching an empty optional.
std::string emit(const JSONNode& root, JSONEmitterFormat format) {
    std::optional<std::string> text = JSONEmitter::writeString(root, format);
    EXPECT_TRUE(text);
    return text.value_or("");
}

TEST(JSONEmitter, Formats) {
    JSONNode root = sampleTree();
    EXPECT_EQ(emit(root, JSON_EMITTER_FORMAT_COMPACT), R"({"a":1,"b":[true,{}]})");
    EXPECT_EQ(emit(root, JSON_EMITTER_FORMAT_SINGLE_LINE), R"({"a": 1, "b": [true, {}]})");
    EXPECT_EQ(emit(root, JSON_EMITTER_FORMAT_MULTI_LINE),
              "{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue,\n\t\t{\n\t\t}\n\t]\n}");
    // In multi-line format an empty container still puts its closing bracket on a new line; the
    // other formats keep the two brackets together.
    EXPECT_EQ(emit(JSONNode(JSON_TYPE_OBJECT), JSON_EMITTER_FORMAT_MULTI_LINE), "{\n}");
    EXPECT_EQ(emit(JSONNode(JSON_TYPE_ARRAY), JSON_EMITTER_FORMAT_COMPACT), "[]");

    JSONNode scalars(JSON_TYPE_ARRAY);
    scalars.subitems.push_back(JSONNode());
    scalars.subitems.push_back(JSONNode::makeBoolean(false));
    scalars.subitems.push_back(JSONNode::makeString("s"));
    EXPECT_EQ(emit(scalars, JSON_EMITTER_FORMAT_SINGLE_LINE), R"([null, false, "s"])");
}

TEST(JSONEmitter, Escaping) {
    // A tab passes through raw, while a newline and other control bytes are escaped.
    EXPECT_EQ(escapeJSONString("a\t\n\x01"), "a\t\\n\\u0001");
    // The slash, 0x7F and bytes above it stay as they are; hex digits in escapes are upper case.
    EXPECT_EQ(escapeJSONString("\"\\/\b\f\r\x1B\x7F\xC3\xA9"s),
              "\\\"\\\\/\\b\\f\\r\\u001B\x7F\xC3\xA9");
    // The s suffix keeps the length, so the text after the NUL is not lost.
    EXPECT_EQ(escapeJSONString("x\0y"s), "x\\u0000y");

    // Every byte value survives a trip through the emitter and the parser, in keys and values.
    std::string allBytes;
    for (int byte = 0; byte < 256; byte++) {
        allBytes += static_cast<char>(byte);
    }
    JSONNode root(JSON_TYPE_OBJECT);
    root.subitems.push_back(member("k", JSONNode::makeString(allBytes)));
    // Set directly because member() takes a C string: allBytes starts with a NUL, so its key would
    // come out empty.
    root.subitems.back().key = allBytes;
    std::unique_ptr<JSONNode> parsed =
        JSONParser::loadString(emit(root, JSON_EMITTER_FORMAT_COMPACT));
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(*parsed->subitems[0].key, allBytes);
    EXPECT_EQ(parsed->subitems[0].string, allBytes);
}

TEST(JSONEmitter, Numbers) {
    struct Case {
        double value;
        const char* text;
    };
    // The literal 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is already
    // ...992 before emission. Infinity is written as 1e999, which overflows back to infinity when
    // parsed, and NaN becomes null because JSON has no number for it.
    const Case cases[] = {
        {0.1, "0.10000000000000000555111512313"},
        {3, "3"},
        {1e-05, "1.000000000000000081803053914e-05"},
        {-0.0, "-0"},
        {9007199254740993.0, "9007199254740992"},
        {std::numeric_limits<double>::infinity(), "1e999"},
        {-std::numeric_limits<double>::infinity(), "-1e999"},
        {std::nan(""), "null"},
    };
    for (const Case& c : cases) {
        JSONNode root(JSON_TYPE_ARRAY);
        root.subitems.push_back(JSONNode::makeNumber(c.value));
        std::string text = emit(root, JSON_EMITTER_FORMAT_COMPACT);
        EXPECT_EQ(text, "["s + c.text + "]");
        std::unique_ptr<JSONNode> parsed = JSONParser::loadString(text);
        ASSERT_NE(parsed, nullptr);
        if (!std::isnan(c.value)) {
            EXPECT_EQ(parsed->subitems[0].number, c.value) << c.text;
            // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survived.
            EXPECT_EQ(std::signbit(parsed->subitems[0].number), std::signbit(c.value));
        }
    }
}

TEST(JSONEmitter, Errors) {
    JSONEmissionError error;
    JSONNode string = JSONNode::makeString("x");
    EXPECT_FALSE(JSONEmitter::writeString(string, JSON_EMITTER_FORMAT_COMPACT, &error));
    EXPECT_EQ(error.code, JSON_EMISSION_ERROR_INVALID_NODE_TYPE);
    EXPECT_EQ(error.description, "Invalid root node type");
    // The error points into the caller's own tree, so it is usable only while that tree lives and
    // is not rearranged.
    EXPECT_EQ(error.node, &string);

    JSONNode root = sampleTree();
    // Makes "b" into [true, {}, {2}], where the 2 sits in an object without a key. The fault is
    // two levels down, so the reported node must be the inner one and not the root.
    root.subitems[1].subitems.push_back(JSONNode(JSON_TYPE_OBJECT));
    root.subitems[1].subitems.back().subitems.push_back(JSONNode::makeNumber(2));
    EXPECT_FALSE(JSONEmitter::writeString(root, JSON_EMITTER_FORMAT_MULTI_LINE, &error));
    EXPECT_EQ(error.code, JSON_EMISSION_ERROR_NULL_KEY);
    EXPECT_EQ(error.description, "Null key string");
    EXPECT_EQ(error.node, &root.subitems[1].subitems.back().subitems[0]);

    JSONNode bad(JSON_TYPE_ARRAY);
    // Shares its error code with the refused root above; only the description tells the two apart.
    bad.subitems.push_back(JSONNode(static_cast<JSONNodeType>(9)));
    EXPECT_FALSE(JSONEmitter::writeString(bad, JSON_EMITTER_FORMAT_COMPACT, &error));
    EXPECT_EQ(error.code, JSON_EMISSION_ERROR_INVALID_NODE_TYPE);
    EXPECT_EQ(error.description, "Invalid node type");
}

TEST(JSONEmitter, WriteFile) {
    std::optional<std::string> path = temporaryFilePath("emitterXXXXXX");
    ASSERT_TRUE(path);
    JSONNode root = sampleTree();
    ASSERT_TRUE(JSONEmitter::writeFile(root, JSON_EMITTER_FORMAT_SINGLE_LINE, *path));
    std::optional<std::vector<uint8_t>> bytes = readFileSimple(*path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), R"({"a": 1, "b": [true, {}]})");
    std::remove(path->c_str());

    JSONEmissionError error;
    EXPECT_FALSE(JSONEmitter::writeFile(root, JSON_EMITTER_FORMAT_COMPACT,
                                        "/nonexistent-folder/out.json", &error));
    EXPECT_EQ(error.code, JSON_EMISSION_ERROR_WRITE_FAILED);
    // On Linux errno 2 is ENOENT, raised because the folder does not exist. A write failure
    // concerns no single node, so the root is reported.
    EXPECT_EQ(error.description, "writeFileSimple failed with errno 2");
    EXPECT_EQ(error.node, &root);
}

}  // namespace
