/*
 * Builds, copies, converts and frees tagged values that hold a number, a raw pointer, a text, a
 * blob or a container of further values. The creators pack their argument with a type and an
 * ownership flag through makeDataValue, and that flag then decides what copying and releasing do:
 * an owned value duplicates and frees its storage, a borrowed one shares it and leaves it alone.
 * Nested containers are copied and destroyed from work lists instead of by recursion. The getters
 * accept a null or mismatched value and answer zero, false or null; numeric ones convert between
 * number types.
 */
#include "framework/DataValue.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/HashTable.h"

// Performs no check that the three parts agree. With `owned` set, the pointer must come from the
// allocation that release undoes: new[] for texts and blobs, plain new for containers.
DataValue makeDataValue(DataValueType type, bool owned, DataValue::Value value) {
    DataValue result;
    result.type_ = type;
    result.owned_ = owned;
    result.value_ = value;
    return result;
}

namespace {

// Clears the whole storage rather than one member, so that bytes outside the member set afterwards
// don't start out indeterminate.
DataValue::Value zeroValue() {
    DataValue::Value value;
    std::memset(&value, 0, sizeof(value));
    return value;
}

// Owned texts and blobs are released through these, so that no path frees them differently.
const char* copyText(const char* text, size_t length) {
    // One byte more than the text, for the terminator: a length of 3 allocates 4 and puts the zero
    // at index 3.
    auto copy = std::make_unique<char[]>(length + 1);
    // With length 0 the source is not touched, so a null text is allowed and gives an empty
    // string.
    if (length > 0) {
        std::memcpy(copy.get(), text, length);
    }
    copy[length] = '\0';
    return copy.release();
}

const uint8_t* copyBytes(const void* bytes, size_t length) {
    // An empty blob still gets one byte of storage, so its pointer is not null although its
    // recorded length is 0.
    auto copy = std::make_unique<uint8_t[]>(length > 0 ? length : 1);
    if (length > 0) {
        std::memcpy(copy.get(), bytes, length);
    }
    return copy.release();
}

bool isContainer(DataValueType type) {
    return type == DATA_TYPE_HASH_TABLE || type == DATA_TYPE_ARRAY ||
           type == DATA_TYPE_ASSOCIATIVE_ARRAY;
}

// The type must be one that isContainer accepts, since the default branch treats whatever is left
// as an associative array. Destroying the container runs the destructors of its values, which come
// back into release and queue their own containers.
void destroyContainer(DataValueType type, const DataValue::Value& value) {
    switch (type) {
        case DATA_TYPE_HASH_TABLE:
            std::unique_ptr<HashTable>(value.hashTable).reset();
            break;
        case DATA_TYPE_ARRAY:
            std::unique_ptr<DataArray>(value.array).reset();
            break;
        default:
            std::unique_ptr<AssociativeArray>(value.associativeArray).reset();
            break;
    }
}

// Destroying a container destroys its values, and so the containers they own, one level of
// calls per level of nesting: a tree built deep enough would overflow the stack. The outermost
// release therefore destroys containers one after another from a list of its own, and every
// release inside them only adds the containers it finds to that list.
//
// The list lives on the outermost release's stack; the thread only keeps a plain pointer to it.
// A pointer needs no destructor, so a value may be released at any point of the thread's or the
// process's end (from a static's destructor, an atexit handler or another thread_local's
// destructor), when a thread_local object with a destructor of its own may already be gone.
using ContainerList = std::vector<std::pair<DataValueType, DataValue::Value>>;
thread_local ContainerList* drainingContainers = nullptr;

}  // namespace

// Frees what an owned value holds and leaves it invalid, so releasing it again, or destroying it
// afterwards, does nothing. A borrowed value returns at once and keeps its type and pointer.
void DataValue::release() {
    if (!owned_) {
        return;
    }
    // The members are saved and reset before anything is freed, so the object no longer refers to
    // storage that is about to go.
    const DataValueType type = type_;
    const Value value = value_;
    type_ = DATA_TYPE_INVALID;
    owned_ = false;
    value_ = zeroValue();
    if (type == DATA_TYPE_STRING) {
        std::unique_ptr<const char[]>(value.string).reset();
    } else if (type == DATA_TYPE_BLOB) {
        std::unique_ptr<const uint8_t[]>(value.blob.bytes).reset();
    } else if (isContainer(type)) {
        // A release is already draining further up this thread's stack. It will destroy this
        // container too, so queueing it is enough.
        if (drainingContainers != nullptr) {
            drainingContainers->emplace_back(type, value);
            return;
        }
        // For an array A holding B, which holds C, the list goes {A}, {B}, {C}, {}: destroying A
        // queues B, and destroying B queues C. The call depth is the same for each of them.
        ContainerList pending{{type, value}};
        drainingContainers = &pending;
        while (!pending.empty()) {
            // The entry is copied out before the pop. A reference would not do, because
            // destroyContainer can append to `pending` and move its elements.
            const auto [nextType, next] = pending.back();
            pending.pop_back();
            destroyContainer(nextType, next);
        }
        // Must be cleared before `pending` goes out of scope; otherwise the next release on this
        // thread would append to a list that no longer exists.
        drainingContainers = nullptr;
    }
}

// The temporary made by valueCopy goes on to the move constructor, so contents are duplicated
// once. A borrowed source yields another borrowed value for the same storage.
DataValue::DataValue(const DataValue& other) : DataValue(valueCopy(other)) {}

// The source ends up invalid and not owning, so only one of the two frees the storage. Being
// noexcept lets a std::vector of values move them when it grows instead of copying whole trees.
DataValue::DataValue(DataValue&& other) noexcept
    : type_(other.type_), owned_(other.owned_), value_(other.value_) {
    other.type_ = DATA_TYPE_INVALID;
    other.owned_ = false;
    other.value_ = zeroValue();
}

DataValue& DataValue::operator=(const DataValue& other) {
    // The copy is finished before the old contents are released, so a value can be assigned from a
    // child inside its own container.
    if (this != &other) {
        *this = valueCopy(other);
    }
    return *this;
}

DataValue& DataValue::operator=(DataValue&& other) noexcept {
    // Without this test a self-move would release the contents and leave the value invalid.
    if (this != &other) {
        release();
        type_ = other.type_;
        owned_ = other.owned_;
        value_ = other.value_;
        other.type_ = DATA_TYPE_INVALID;
        other.owned_ = false;
        other.value_ = zeroValue();
    }
    return *this;
}

DataValue::~DataValue() {
    release();
}

// Numbers and raw pointers are stored in place and marked as not owned: there is nothing to free,
// and valueCopy takes its short path for them. What a pointer value points to is therefore never
// deleted here.
#define DEFINE_NUMERIC_CREATOR(function, Type, TYPE, member) \
    DataValue function(Type number) {                        \
        DataValue::Value value = zeroValue();                \
        value.member = number;                               \
        return makeDataValue(TYPE, false, value);            \
    }

DEFINE_NUMERIC_CREATOR(valueCreateBoolean, bool, DATA_TYPE_BOOLEAN, boolean)
DEFINE_NUMERIC_CREATOR(valueCreateInt8, int8_t, DATA_TYPE_INT8, int8)
DEFINE_NUMERIC_CREATOR(valueCreateUInt8, uint8_t, DATA_TYPE_UINT8, uint8)
DEFINE_NUMERIC_CREATOR(valueCreateInt16, int16_t, DATA_TYPE_INT16, int16)
DEFINE_NUMERIC_CREATOR(valueCreateUInt16, uint16_t, DATA_TYPE_UINT16, uint16)
DEFINE_NUMERIC_CREATOR(valueCreateInt32, int32_t, DATA_TYPE_INT32, int32)
DEFINE_NUMERIC_CREATOR(valueCreateUInt32, uint32_t, DATA_TYPE_UINT32, uint32)
DEFINE_NUMERIC_CREATOR(valueCreateInt64, int64_t, DATA_TYPE_INT64, int64)
DEFINE_NUMERIC_CREATOR(valueCreateUInt64, uint64_t, DATA_TYPE_UINT64, uint64)
DEFINE_NUMERIC_CREATOR(valueCreateFloat, float, DATA_TYPE_FLOAT, float32)
DEFINE_NUMERIC_CREATOR(valueCreateDouble, double, DATA_TYPE_DOUBLE, float64)
DEFINE_NUMERIC_CREATOR(valueCreatePointer, void*, DATA_TYPE_POINTER, pointer)

#undef DEFINE_NUMERIC_CREATOR

DataValue valueCreateString(const char* text, size_t length, bool copy) {
    DataValue::Value value = zeroValue();
    if (copy) {
        // The length is measured only when copying. A null text counts as empty and becomes an
        // owned "" rather than a null string.
        if (length == DATA_VALUE_MEASURE_LENGTH) {
            length = text != nullptr ? std::strlen(text) : 0;
        }
        value.string = copyText(text, length);
    } else {
        // A borrowed text is stored without its length, so `length` has no effect here and readers
        // such as valueGetBlob depend on the terminator. The text must outlive this value and the
        // copies made from it.
        value.string = text;
    }
    return makeDataValue(DATA_TYPE_STRING, copy, value);
}

// Unlike a text, a blob records its length, so zero bytes inside it are kept. Without `copy`, the
// caller's bytes must stay alive as long as the value and its copies.
DataValue valueCreateBlob(const void* bytes, size_t length, bool copy) {
    DataValue::Value value = zeroValue();
    value.blob.bytes = copy ? copyBytes(bytes, length) : static_cast<const uint8_t*>(bytes);
    value.blob.length = length;
    return makeDataValue(DATA_TYPE_BLOB, copy, value);
}

// Ownership leaves the unique_ptr here and passes to the value; destroyContainer deletes the table
// later.
DataValue valueCreateHashTable(std::unique_ptr<HashTable> table) {
    DataValue::Value value = zeroValue();
    value.hashTable = table.release();
    return makeDataValue(DATA_TYPE_HASH_TABLE, true, value);
}

// With `copy` the caller keeps its table and the value owns a separate one. Without it the value
// is an alias: changes to the table show through it, and the caller must keep the table alive.
DataValue valueCreateHashTable(HashTable* table, bool copy) {
    if (copy) {
        return valueCreateHashTable(hashCopy(table));
    }
    DataValue::Value value = zeroValue();
    value.hashTable = table;
    return makeDataValue(DATA_TYPE_HASH_TABLE, false, value);
}

DataValue valueCreateArray(std::unique_ptr<DataArray> array) {
    DataValue::Value value = zeroValue();
    value.array = array.release();
    return makeDataValue(DATA_TYPE_ARRAY, true, value);
}

// The flag chooses between an owned duplicate and an alias, as for hash tables.
DataValue valueCreateArray(DataArray* array, bool copy) {
    if (copy) {
        return valueCreateArray(arrayCopy(array));
    }
    DataValue::Value value = zeroValue();
    value.array = array;
    return makeDataValue(DATA_TYPE_ARRAY, false, value);
}

DataValue valueCreateAssociativeArray(std::unique_ptr<AssociativeArray> list) {
    DataValue::Value value = zeroValue();
    value.associativeArray = list.release();
    return makeDataValue(DATA_TYPE_ASSOCIATIVE_ARRAY, true, value);
}

// A borrowed list is still handed out as mutable by valueGetAssociativeArray, so writes through
// the value reach the caller's list.
DataValue valueCreateAssociativeArray(AssociativeArray* list, bool copy) {
    if (copy) {
        return valueCreateAssociativeArray(associativeArrayCopy(list));
    }
    DataValue::Value value = zeroValue();
    value.associativeArray = list;
    return makeDataValue(DATA_TYPE_ASSOCIATIVE_ARRAY, false, value);
}

namespace {

// A copy of one value without what its containers hold: an owned container becomes a new empty
// container of its kind, everything else is copied whole.
DataValue copyWithoutContents(const DataValue& value) {
    // Owned containers are kept away from valueCopy, which would start a nested traversal for each
    // of them. What does reach it is a leaf or a borrowed container, and neither leads back here.
    if (!value.owned() || !isContainer(value.type())) {
        return valueCopy(value);
    }
    switch (value.type()) {
        case DATA_TYPE_HASH_TABLE:
            return valueCreateHashTable(hashCreate());
        case DATA_TYPE_ARRAY:
            return valueCreateArray(arrayCreate());
        default:
            return valueCreateAssociativeArray(associativeArrayCreate());
    }
}

// Fills the empty `target` container with copies of what the `source` container holds, each
// child container empty and noted in `work` to be filled in turn.
void copyContents(const DataValue& source, const DataValue& target,
                  std::vector<std::pair<const DataValue*, const DataValue*>>& work) {
    // A borrowed container was already copied as an alias. Noting it would make the later step
    // append its contents to the very container it shares, so only owned ones are queued.
    auto note = [&work](const DataValue& from, const DataValue* to) {
        if (from.owned() && isContainer(from.type())) {
            work.emplace_back(&from, to);
        }
    };
    if (const HashTable* table = valueGetHashTable(&source)) {
        // Set in key order into a fresh table, as a table's own copy does; the values' places
        // are taken once the table has stopped growing.
        HashTable* copy = valueGetHashTable(&target);
        for (const char* key : hashGetKeys(table)) {
            hashSet(copy, key, copyWithoutContents(*hashGet(table, key)));
        }
        for (const char* key : hashGetKeys(table)) {
            note(*hashGet(table, key), hashGet(copy, key));
        }
    } else if (const DataArray* array = valueGetArray(&source)) {
        DataArray* copy = valueGetArray(&target);
        // `work` keeps addresses of elements in this vector, so they are taken in a second loop
        // after the last push_back. Filling a child later changes the child's own storage, not
        // this vector.
        copy->values.reserve(array->count());
        for (const DataValue& child : array->values) {
            copy->values.push_back(copyWithoutContents(child));
        }
        for (size_t index = 0; index < array->count(); index++) {
            note(array->values[index], &copy->values[index]);
        }
    } else if (const AssociativeArray* list = valueGetAssociativeArray(&source)) {
        AssociativeArray* copy = valueGetAssociativeArray(&target);
        // Keys are copied as a whole list, which keeps their order and repeats, and the values
        // follow in the same order so that key i still belongs to value i.
        copy->keys = list->keys;
        copy->values.reserve(list->count());
        for (const DataValue& child : list->values) {
            copy->values.push_back(copyWithoutContents(child));
        }
        for (size_t index = 0; index < list->count(); index++) {
            note(list->values[index], &copy->values[index]);
        }
    }
}

}  // namespace

// Copies a tree of containers level by level from a list of containers still to fill, so that
// the depth of the tree costs memory in that list rather than stack.
DataValue valueCopy(const DataValue& value) {
    // Copying a borrowed value does not make it owned: both refer to the same storage, and neither
    // frees it.
    if (!value.owned()) {
        return makeDataValue(value.type(), false, value.value());
    }
    const DataValue::Value& stored = value.value();
    switch (value.type()) {
        case DATA_TYPE_STRING:
            return valueCreateString(stored.string);
        case DATA_TYPE_BLOB:
            return valueCreateBlob(stored.blob.bytes, stored.blob.length);
        case DATA_TYPE_HASH_TABLE:
        case DATA_TYPE_ARRAY:
        case DATA_TYPE_ASSOCIATIVE_ARRAY: {
            // For [1, [2, 3]] the copy starts as [], the first step makes it [1, []] and notes the
            // inner array, and the second step fills that to [1, [2, 3]]. `work` points at this
            // local, so the list has to be empty before it is returned.
            DataValue copy = copyWithoutContents(value);
            std::vector<std::pair<const DataValue*, const DataValue*>> work{{&value, &copy}};
            while (!work.empty()) {
                const auto [source, target] = work.back();
                work.pop_back();
                copyContents(*source, *target, work);
            }
            return copy;
        }
        // The remaining types have no storage to duplicate, so the members are taken over as they
        // are.
        default:
            return makeDataValue(value.type(), true, stored);
    }
}

// Empties an owned value ahead of its destructor; null is accepted, and a borrowed value stays
// readable.
void valueDispose(DataValue* value) {
    if (value != nullptr) {
        value->release();
    }
}

namespace {

// Relies on the order of the enumerators: a new numeric type has to lie between the boolean and
// double entries. The helpers below don't test for null, so getters call this first.
bool isNumeric(const DataValue* value) {
    return value != nullptr && value->type() >= DATA_TYPE_BOOLEAN &&
           value->type() <= DATA_TYPE_DOUBLE;
}

bool isFloatingPoint(const DataValue* value) {
    return value->type() == DATA_TYPE_FLOAT || value->type() == DATA_TYPE_DOUBLE;
}

// An integer value extended to 64 bits by its own signedness (uint64 keeps its bits).
int64_t storedInteger(const DataValue* value) {
    const DataValue::Value& stored = value->value();
    switch (value->type()) {
        case DATA_TYPE_BOOLEAN:
            return stored.boolean ? 1 : 0;
        case DATA_TYPE_INT8:
            return stored.int8;
        case DATA_TYPE_UINT8:
            return stored.uint8;
        case DATA_TYPE_INT16:
            return stored.int16;
        case DATA_TYPE_UINT16:
            return stored.uint16;
        case DATA_TYPE_INT32:
            return stored.int32;
        case DATA_TYPE_UINT32:
            return stored.uint32;
        case DATA_TYPE_INT64:
            return stored.int64;
        // 2^64 - 1 comes out as -1 with the same bits. valueGetUInt64 casts it back, whereas the
        // float and double getters must read the unsigned member themselves.
        case DATA_TYPE_UINT64:
            return static_cast<int64_t>(stored.uint64);
        default:
            return 0;
    }
}

// Reads the double member for every type but float, so callers check isFloatingPoint beforehand.
double storedFloatingPoint(const DataValue* value) {
    return value->type() == DATA_TYPE_FLOAT ? value->value().float32 : value->value().float64;
}

// Truncation toward zero that stays defined outside the target's range: clamps, NaN gives 0.
template <class Integer>
Integer truncated(double number) {
    using Limits = std::numeric_limits<Integer>;
    // Tested first because NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(number)) {
        return 0;
    }
    // The bound is one above the maximum, 2^31 for int32_t and 2^64 for uint64_t. As a power of
    // two it is exact in a double, while the 64-bit maxima themselves are not.
    if (number >= std::ldexp(1.0, Limits::digits)) {
        return Limits::max();
    }
    // For uint64_t the lowest value is 0, so every negative number ends here.
    if (number <= static_cast<double>(Limits::lowest())) {
        return Limits::lowest();
    }
    return static_cast<Integer>(number);
}

// The stored number as a 64-bit integer pattern, floating-point numbers truncated to
// `Intermediate` first.
template <class Intermediate>
int64_t integerBits(const DataValue* value) {
    // Only floating-point numbers go through the clamp. Stored integers pass with all their bits,
    // and the caller's cast then cuts them to size.
    if (isFloatingPoint(value)) {
        return static_cast<int64_t>(truncated<Intermediate>(storedFloatingPoint(value)));
    }
    return storedInteger(value);
}

}  // namespace

// Compares with zero without truncating first, so 0.5 is true although valueGetInt32 gives 0 for
// it. NaN is true as well.
bool valueGetBoolean(const DataValue* value) {
    if (!isNumeric(value)) {
        return false;
    }
    return isFloatingPoint(value) ? storedFloatingPoint(value) != 0.0 : storedInteger(value) != 0;
}

// Narrowing keeps the low 8 bits instead of clamping: 200, stored as an integer or as 200.7, reads
// as -56.
int8_t valueGetInt8(const DataValue* value) {
    return isNumeric(value) ? static_cast<int8_t>(integerBits<int32_t>(value)) : 0;
}

// The int32_t step gives negative floating-point numbers a defined wrap: -1.5 becomes -1 and then
// 255, and 300.7 becomes 300 and then 44.
uint8_t valueGetUInt8(const DataValue* value) {
    return isNumeric(value) ? static_cast<uint8_t>(integerBits<int32_t>(value)) : 0;
}

int16_t valueGetInt16(const DataValue* value) {
    return isNumeric(value) ? static_cast<int16_t>(integerBits<int32_t>(value)) : 0;
}

uint16_t valueGetUInt16(const DataValue* value) {
    return isNumeric(value) ? static_cast<uint16_t>(integerBits<int32_t>(value)) : 0;
}

// Out-of-range input depends on the stored kind: a double of 1e10 clamps to 2147483647, while an
// int64 of 2^32 + 5 wraps to 5.
int32_t valueGetInt32(const DataValue* value) {
    return isNumeric(value) ? static_cast<int32_t>(integerBits<int32_t>(value)) : 0;
}

// Goes through int64_t because an int32_t step would clamp 3000000000.0 to 2147483647. Beyond 32
// bits it wraps, so 4294967297.0 gives 1.
uint32_t valueGetUInt32(const DataValue* value) {
    return isNumeric(value) ? static_cast<uint32_t>(integerBits<int64_t>(value)) : 0;
}

int64_t valueGetInt64(const DataValue* value) {
    return isNumeric(value) ? integerBits<int64_t>(value) : 0;
}

uint64_t valueGetUInt64(const DataValue* value) {
    if (!isNumeric(value)) {
        return 0;
    }
    // Converted straight to uint64_t, since passing through int64_t would clamp at 2^63 - 1.
    // Negative floating-point numbers therefore give 0, while a stored integer -1 gives 2^64 - 1.
    if (isFloatingPoint(value)) {
        return truncated<uint64_t>(storedFloatingPoint(value));
    }
    return static_cast<uint64_t>(storedInteger(value));
}

float valueGetFloat(const DataValue* value) {
    if (!isNumeric(value)) {
        return 0.0f;
    }
    if (value->type() == DATA_TYPE_FLOAT) {
        return value->value().float32;
    }
    if (value->type() == DATA_TYPE_DOUBLE) {
        return static_cast<float>(value->value().float64);
    }
    // Read as unsigned, because storedInteger would turn values from 2^63 up into negative
    // numbers.
    if (value->type() == DATA_TYPE_UINT64) {
        return static_cast<float>(value->value().uint64);
    }
    return static_cast<float>(storedInteger(value));
}

double valueGetDouble(const DataValue* value) {
    if (!isNumeric(value)) {
        return 0.0;
    }
    if (isFloatingPoint(value)) {
        return storedFloatingPoint(value);
    }
    if (value->type() == DATA_TYPE_UINT64) {
        return static_cast<double>(value->value().uint64);
    }
    return static_cast<double>(storedInteger(value));
}

// Gives the stored address for any type that holds one, without passing on ownership. For an owned
// value it is valid only until that value is released or assigned; numbers give null.
const void* valueGetPointer(const DataValue* value) {
    if (value == nullptr) {
        return nullptr;
    }
    const DataValue::Value& stored = value->value();
    switch (value->type()) {
        case DATA_TYPE_POINTER:
            return stored.pointer;
        case DATA_TYPE_STRING:
            return stored.string;
        case DATA_TYPE_BLOB:
            return stored.blob.bytes;
        case DATA_TYPE_HASH_TABLE:
            return stored.hashTable;
        case DATA_TYPE_ARRAY:
            return stored.array;
        case DATA_TYPE_ASSOCIATIVE_ARRAY:
            return stored.associativeArray;
        default:
            return nullptr;
    }
}

const char* valueGetString(const DataValue* value) {
    return value != nullptr && value->type() == DATA_TYPE_STRING ? value->value().string : nullptr;
}

// A null result leaves `outLength` untouched, so a caller should test the pointer before using the
// length.
const void* valueGetBlob(const DataValue* value, size_t* outLength) {
    if (value == nullptr) {
        return nullptr;
    }
    if (value->type() == DATA_TYPE_BLOB) {
        if (outLength != nullptr) {
            *outLength = value->value().blob.length;
        }
        return value->value().blob.bytes;
    }
    // A text is readable as bytes too. Its length is measured up to the first zero byte, and the
    // terminator is not counted.
    if (value->type() == DATA_TYPE_STRING) {
        const char* text = value->value().string;
        if (outLength != nullptr) {
            *outLength = text != nullptr ? std::strlen(text) : 0;
        }
        return text;
    }
    return nullptr;
}

// The const applies to the value, not to the container, which comes back mutable; copyContents
// uses this to fill its targets. The value keeps its ownership, so the caller must not delete the
// result.
HashTable* valueGetHashTable(const DataValue* value) {
    return value != nullptr && value->type() == DATA_TYPE_HASH_TABLE ? value->value().hashTable
                                                                     : nullptr;
}

DataArray* valueGetArray(const DataValue* value) {
    return value != nullptr && value->type() == DATA_TYPE_ARRAY ? value->value().array : nullptr;
}

AssociativeArray* valueGetAssociativeArray(const DataValue* value) {
    return value != nullptr && value->type() == DATA_TYPE_ASSOCIATIVE_ARRAY
               ? value->value().associativeArray
               : nullptr;
}
