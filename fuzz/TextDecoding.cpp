// Decodes arbitrary bytes as base64 and as UTF-8, UTF-16 and UTF-32 into buffers of exactly
// the measured size, so any disagreement between a length function and its converter shows
// up as an overrun; converted text must then be well-formed and survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Base64.h"
#include "framework/UTFUtilities.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);

    size_t decodedLength = decodeBase64(text, size, nullptr, 0);
    std::vector<uint8_t> decoded(decodedLength);
    check(decodeBase64(text, size, decoded.data(), decoded.size()) == decodedLength);
    std::vector<char> encoded(encodeBase64(decoded.data(), decoded.size(), nullptr, 0) + 1);
    encodeBase64(decoded.data(), decoded.size(), encoded.data(), encoded.size());
    check(decodeBase64(encoded.data(), encoded.size() - 1, nullptr, 0) == decodedLength);

    std::u16string utf16 = utf8StringToUTF16String(text, size);
    std::u32string utf32 = utf8StringToUTF32String(text, size);
    check(utf16.size() == utf8StringUTF16Length(text, size));
    check(utf32.size() == utf8StringUTF32Length(text, size));

    // The same bytes read as UTF-16 and UTF-32 units.
    std::vector<char16_t> units16(size / 2);
    std::memcpy(units16.data(), data, units16.size() * 2);
    std::vector<char32_t> units32(size / 4);
    std::memcpy(units32.data(), data, units32.size() * 4);

    std::string fromUTF16 = utf16StringToUTF8String(units16.data(), units16.size());
    check(utf8StringIsWellFormed(fromUTF16.data(), fromUTF16.size()));
    check(utf16StringToUTF32String(units16.data(), units16.size()).size() ==
          utf16StringUTF32Length(units16.data(), units16.size()));

    std::string fromUTF32 = utf32StringToUTF8String(units32.data(), units32.size());
    std::u16string utf16FromUTF32 = utf32StringToUTF16String(units32.data(), units32.size());
    check(utf16StringIsWellFormed(utf16FromUTF32.data(), utf16FromUTF32.size()));
    // Well-formed output converts back and forth unchanged.
    check(utf8StringToUTF16String(fromUTF32.data(), fromUTF32.size()) == utf16FromUTF32);
    return 0;
}
