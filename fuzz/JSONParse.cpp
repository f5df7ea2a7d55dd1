// Parses arbitrary bytes as a JSON document. A document that parses must emit in every format,
// and its compact text must parse again to the same text; every document is also read the way
// the preferences file is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "serialization/DataValueSerialization.h"
#include "serialization/JSONDeserializationContext.h"
#include "serialization/JSONEmitter.h"
#include "serialization/JSONParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    JSONParseError error;
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text, &error);
    if (!root) {
        if (error.charIndex > size) {
            std::abort();
        }
        return 0;
    }
    for (JSONEmitterFormat format : {JSON_EMITTER_FORMAT_COMPACT, JSON_EMITTER_FORMAT_SINGLE_LINE,
                                     JSON_EMITTER_FORMAT_MULTI_LINE}) {
        if (!JSONEmitter::writeString(*root, format)) {
            std::abort();
        }
    }
    std::optional<std::string> compact =
        JSONEmitter::writeString(*root, JSON_EMITTER_FORMAT_COMPACT);
    std::unique_ptr<JSONNode> again = JSONParser::loadString(*compact);
    if (!again || JSONEmitter::writeString(*again, JSON_EMITTER_FORMAT_COMPACT) != compact) {
        std::abort();
    }

    std::unique_ptr<JSONDeserializationContext> reader =
        JSONDeserializationContext::createWithJSONNode(root.get());
    DataValue value = DataValueSerialization::deserialize(*reader);
    (void)value;
    return 0;
}
