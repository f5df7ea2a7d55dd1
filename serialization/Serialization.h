#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

// Status codes shared by every serialization back end. A context's `status` is 0 while
// everything succeeded and otherwise holds the code of its most recent failure.
enum : int32_t {
    SERIALIZATION_ERROR_OK = 0,
    SERIALIZATION_ERROR_INVALID_OPERATION = 1,
    SERIALIZATION_ERROR_KEY_NOT_FOUND = 2,
    SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH = 3,
    SERIALIZATION_ERROR_CONTAINER_UNDERFLOW = 4,
    SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS = 5,
    SERIALIZATION_ERROR_UNNAMED_BIT = 6,
    SERIALIZATION_ERROR_DUPLICATE_BIT = 7,
    SERIALIZATION_ERROR_ENUM_NOT_NAMED = 8,
    SERIALIZATION_ERROR_DUPLICATE_ENUM_NAME = 9,
    SERIALIZATION_ERROR_DUPLICATE_ENUM_VALUE = 10,
    SERIALIZATION_ERROR_NULL_KEY = 11,
    SERIALIZATION_ERROR_INCORRECT_TYPE = 12,
    SERIALIZATION_ERROR_NUMBER_OUT_OF_RANGE = 13,
    SERIALIZATION_ERROR_END_OF_CONTAINER = 14,
    SERIALIZATION_ERROR_NO_CONTAINER_STARTED = 15,
    SERIALIZATION_ERROR_NO_TOP_LEVEL_CONTAINER = 16,
};

// One (name, value) pair of an enumeration's name list.
struct EnumerationPair {
    const char* name;
    int32_t value;
};

// A non-owning view of a name list: the enumeration pairs or the bit names a caller passes to
// the enumeration and bitfield operations. It is built from a braced list at the call site
//     context.writeEnumeration("direction", value, {{"NORTH", 0}, {"EAST", 2}});
//     context.writeBitfield8("flags", bits, {"solid", "wet", "lit"});
// or from a table the caller keeps. The list ends at its last element or at the first element
// whose name is null, whichever comes first.
template <class T>
class NameList {
  public:
    NameList(std::initializer_list<T> list) : items_(list.begin(), list.size()) {}
    NameList(std::span<const T> items) : items_(items) {}
    NameList(const T* items, size_t count) : items_(items, count) {}
    template <size_t N>
    NameList(const T (&items)[N]) : items_(items, N) {}

    size_t size() const {
        size_t count = 0;
        while (count < items_.size() && nameOf(items_[count]) != nullptr) {
            count++;
        }
        return count;
    }
    const T& operator[](size_t index) const { return items_[index]; }

    static const char* nameOf(const char* name) { return name; }
    static const char* nameOf(const EnumerationPair& pair) { return pair.name; }

  private:
    std::span<const T> items_;
};

using EnumerationNames = NameList<EnumerationPair>;
using BitNames = NameList<const char*>;

// What a failing operation throws when its context's `throwOnFailure` is set; `status` is the
// failure's code, which is also stored in the context.
struct SerializationFailure {
    int32_t status;
};

namespace Serialization {

// The message of a status code of this table; "Unknown error" for codes it does not define.
const char* errorString(int32_t status);

// Validates a bitfield's name list against a value of the given width: 7 when a name among the
// first `width` repeats an earlier one, 6 when the list holds fewer than `width` names and the
// value has a bit set at a position without a name, else 0.
int32_t checkBitfieldErrors(uint64_t value, unsigned width, BitNames names);
inline int32_t checkBitfield8Errors(uint8_t value, BitNames names) {
    return checkBitfieldErrors(value, 8, names);
}
inline int32_t checkBitfield16Errors(uint16_t value, BitNames names) {
    return checkBitfieldErrors(value, 16, names);
}
inline int32_t checkBitfield32Errors(uint32_t value, BitNames names) {
    return checkBitfieldErrors(value, 32, names);
}
inline int32_t checkBitfield64Errors(uint64_t value, BitNames names) {
    return checkBitfieldErrors(value, 64, names);
}

// Validates an enumeration's pair list: each pair is compared with the earlier ones (an equal
// value gives 10, otherwise an equal name 9); then 8 when no pair carries `value`, else 0.
int32_t checkEnumerationErrors(int32_t value, EnumerationNames pairs);

}  // namespace Serialization
