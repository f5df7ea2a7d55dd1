/*
 * Walks an existing tree of data values and hands its contents to a deserialize operation one read
 * at a time. One begin call opens the root, and the reads and nested begins that follow find their
 * value through locate, which works on the innermost open container: by position in an array, by
 * key otherwise. The current container and its position are saved on a stack at a nested begin and
 * restored at the matching end. A failed call reports through fail and returns zero, false or
 * null, so a caller must consult the status to tell a failure from a stored zero.
 */
#include "serialization/DataDeserializationContext.h"

#include <cstring>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/HashTable.h"

namespace {

// A value that refers to what `value` holds without owning it.
DataValue viewOf(const DataValue& value) {
    // Each owning type is rebuilt around the same pointer with ownership off, so destroying the
    // view leaves the caller's data alone.
    switch (value.type()) {
        case DATA_TYPE_HASH_TABLE:
            return valueCreateHashTable(valueGetHashTable(&value), false);
        case DATA_TYPE_ARRAY:
            return valueCreateArray(valueGetArray(&value), false);
        case DATA_TYPE_ASSOCIATIVE_ARRAY:
            return valueCreateAssociativeArray(valueGetAssociativeArray(&value), false);
        case DATA_TYPE_STRING:
            return valueCreateString(valueGetString(&value), 0, false);
        case DATA_TYPE_BLOB:
            return valueCreateBlob(value.value().blob.bytes, value.value().blob.length, false);
        default:
            return value;  // numbers and pointers own nothing
    }
}

// For a dictionary this counts pairs, so a repeated key counts once per pair. The result is what
// begin hands to callers as their loop bound.
size_t countOf(const DataValue* container) {
    if (const DataArray* array = valueGetArray(container)) {
        return array->count();
    }
    if (const HashTable* table = valueGetHashTable(container)) {
        return hashGetCount(table);
    }
    if (const AssociativeArray* list = valueGetAssociativeArray(container)) {
        return list->count();
    }
    return 0;
}

}  // namespace

std::unique_ptr<DataDeserializationContext> DataDeserializationContext::create(
    const DataValue& value) {
    return std::make_unique<DataDeserializationContext>(value);
}

// The root is held as a view, so building a reader does not copy the tree, however large it is.
DataDeserializationContext::DataDeserializationContext(const DataValue& value)
    : rootValue_(viewOf(value)) {}

// An array ignores the key, even a non-null one, and takes the next element. Keyed containers need
// a key and leave nextIndex_ alone, which keeps it free for readNextDictionaryKey to walk a
// dictionary.
const DataValue* DataDeserializationContext::locate(const char* key) {
    if (currentContainer_ == nullptr) {
        fail(SERIALIZATION_ERROR_NO_CONTAINER_STARTED);
        return nullptr;
    }
    if (const DataArray* array = valueGetArray(currentContainer_)) {
        if (nextIndex_ >= array->count()) {
            fail(SERIALIZATION_ERROR_END_OF_CONTAINER);
            return nullptr;
        }
        // The position moves on before the caller has looked at the type, so an element is used up
        // even if it proves to be the wrong one.
        return arrayGet(array, nextIndex_++);
    }
    if (key == nullptr) {
        fail(SERIALIZATION_ERROR_NULL_KEY);
        return nullptr;
    }
    const DataValue* found = nullptr;
    if (const HashTable* table = valueGetHashTable(currentContainer_)) {
        found = hashGet(table, key);
    } else {
        // begin admits only three container types, so what is neither an array nor a hash table
        // here is an associative array.
        found =
            associativeArrayGetFirstValueForKey(valueGetAssociativeArray(currentContainer_), key);
    }
    if (found == nullptr) {
        fail(SERIALIZATION_ERROR_KEY_NOT_FOUND);
    }
    return found;
}

const DataValue* DataDeserializationContext::locateOfType(const char* key, DataValueType type) {
    const DataValue* value = locate(key);
    // A null from locate has already been reported, so only a value that was found gets the type
    // error. In an array holding an INT8 and then an INT32, readInt32 fails on the first element,
    // and a second call would look at index 1.
    if (value != nullptr && value->type() != type) {
        fail(SERIALIZATION_ERROR_INCORRECT_TYPE);
        return nullptr;
    }
    return value;
}

// The key plays no part for the root, which has no parent to be looked up in. A failure here
// changes neither the current container nor the stack.
size_t DataDeserializationContext::begin(const char* key, DataValueType containerType) {
    if (currentContainer_ == nullptr) {
        // A null current container means either not started or already closed; finished_ tells the
        // two apart, so the root can be read only once.
        if (finished_) {
            fail(SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS);
            return 0;
        }
        if (rootValue_.type() != containerType) {
            fail(SERIALIZATION_ERROR_INCORRECT_TYPE);
            return 0;
        }
        currentContainer_ = &rootValue_;
        nextIndex_ = 0;
        return countOf(currentContainer_);
    }
    const DataValue* container = locateOfType(key, containerType);
    if (container == nullptr) {
        return 0;
    }
    // locateOfType has already stepped past the nested container when the position is saved. With
    // a nested array at index 0 of its parent, 1 is saved, and after the matching end the parent
    // carries on with its second element.
    containerStack_.push_back({currentContainer_, nextIndex_});
    currentContainer_ = container;
    nextIndex_ = 0;
    return countOf(container);
}

void DataDeserializationContext::end(DataValueType containerType) {
    if (currentContainer_ == nullptr) {
        fail(SERIALIZATION_ERROR_CONTAINER_UNDERFLOW);
        return;
    }
    // On a mismatch the container stays open and the stack is untouched. Unread elements are not
    // checked for.
    if (currentContainer_->type() != containerType) {
        fail(SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH);
        return;
    }
    // An empty stack means the root itself is being closed, since begin pushes nothing when it
    // opens the root.
    if (containerStack_.empty()) {
        currentContainer_ = nullptr;
        finished_ = true;
        return;
    }
    currentContainer_ = containerStack_.back().container;
    nextIndex_ = containerStack_.back().nextIndex;
    containerStack_.pop_back();
}

void DataDeserializationContext::beginStructure(const char* key) {
    begin(key, DATA_TYPE_HASH_TABLE);
}

size_t DataDeserializationContext::beginDictionary(const char* key) {
    return begin(key, DATA_TYPE_ASSOCIATIVE_ARRAY);
}

size_t DataDeserializationContext::beginArray(const char* key) {
    return begin(key, DATA_TYPE_ARRAY);
}

void DataDeserializationContext::endStructure() {
    end(DATA_TYPE_HASH_TABLE);
}

void DataDeserializationContext::endDictionary() {
    end(DATA_TYPE_ASSOCIATIVE_ARRAY);
}

void DataDeserializationContext::endArray() {
    end(DATA_TYPE_ARRAY);
}

// The null test comes first so that a failed lookup gives false without touching the value.
bool DataDeserializationContext::readBoolean(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_BOOLEAN);
    return value != nullptr && value->value().boolean;
}

// The numeric reads share one pattern: exact type or failure. A 5 stored as INT32 is not readable
// here, although it would fit.
int8_t DataDeserializationContext::readInt8(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_INT8);
    return value != nullptr ? value->value().int8 : 0;
}

uint8_t DataDeserializationContext::readUInt8(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT8);
    return value != nullptr ? value->value().uint8 : 0;
}

int16_t DataDeserializationContext::readInt16(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_INT16);
    return value != nullptr ? value->value().int16 : 0;
}

uint16_t DataDeserializationContext::readUInt16(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT16);
    return value != nullptr ? value->value().uint16 : 0;
}

int32_t DataDeserializationContext::readInt32(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_INT32);
    return value != nullptr ? value->value().int32 : 0;
}

uint32_t DataDeserializationContext::readUInt32(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT32);
    return value != nullptr ? value->value().uint32 : 0;
}

int64_t DataDeserializationContext::readInt64(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_INT64);
    return value != nullptr ? value->value().int64 : 0;
}

uint64_t DataDeserializationContext::readUInt64(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT64);
    return value != nullptr ? value->value().uint64 : 0;
}

float DataDeserializationContext::readFloat(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_FLOAT);
    return value != nullptr ? value->value().float32 : 0.0f;
}

double DataDeserializationContext::readDouble(const char* key) {
    const DataValue* value = locateOfType(key, DATA_TYPE_DOUBLE);
    return value != nullptr ? value->value().float64 : 0.0;
}

// Enumerations are stored as plain INT32, so the number is checked against the caller's pairs
// before it is let through. A nonzero check result is itself the error code to report.
int32_t DataDeserializationContext::readEnumeration(const char* key, EnumerationNames pairs) {
    const DataValue* value = locateOfType(key, DATA_TYPE_INT32);
    if (value == nullptr) {
        return 0;
    }
    if (int32_t error = Serialization::checkEnumerationErrors(value->value().int32, pairs)) {
        fail(error);
        return 0;
    }
    return value->value().int32;
}

// The bitfield reads expect the unsigned type of their own width and reject a value whose bits do
// not pass the check against names.
uint8_t DataDeserializationContext::readBitfield8(const char* key, BitNames names) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT8);
    if (value == nullptr) {
        return 0;
    }
    if (int32_t error = Serialization::checkBitfield8Errors(value->value().uint8, names)) {
        fail(error);
        return 0;
    }
    return value->value().uint8;
}

uint16_t DataDeserializationContext::readBitfield16(const char* key, BitNames names) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT16);
    if (value == nullptr) {
        return 0;
    }
    if (int32_t error = Serialization::checkBitfield16Errors(value->value().uint16, names)) {
        fail(error);
        return 0;
    }
    return value->value().uint16;
}

uint32_t DataDeserializationContext::readBitfield32(const char* key, BitNames names) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT32);
    if (value == nullptr) {
        return 0;
    }
    if (int32_t error = Serialization::checkBitfield32Errors(value->value().uint32, names)) {
        fail(error);
        return 0;
    }
    return value->value().uint32;
}

uint64_t DataDeserializationContext::readBitfield64(const char* key, BitNames names) {
    const DataValue* value = locateOfType(key, DATA_TYPE_UINT64);
    if (value == nullptr) {
        return 0;
    }
    if (int32_t error = Serialization::checkBitfield64Errors(value->value().uint64, names)) {
        fail(error);
        return 0;
    }
    return value->value().uint64;
}

const char* DataDeserializationContext::readString(const char* key) {
    // A failed lookup passes null straight on, so valueGetString has to accept a null value.
    return valueGetString(locateOfType(key, DATA_TYPE_STRING));
}

const uint8_t* DataDeserializationContext::readBlob(const char* key, size_t* outLength) {
    const DataValue* value = locateOfType(key, DATA_TYPE_BLOB);
    // On failure outLength is left as it was, so callers should set it beforehand if they use it
    // regardless.
    if (value == nullptr) {
        return nullptr;
    }
    if (outLength != nullptr) {
        *outLength = value->value().blob.length;
    }
    // An empty blob may hold no block at all; callers still get a valid pointer.
    static const uint8_t noBytes[1] = {};
    // Null is kept as the sign of failure, which is why an empty blob must return something else.
    const uint8_t* bytes = value->value().blob.bytes;
    return bytes != nullptr ? bytes : noBytes;
}

const AssociativeArray* DataDeserializationContext::currentDictionary() {
    // With nothing open the current container is null and is passed on as such; that case and a
    // structure or array both end in the same error.
    const AssociativeArray* list = valueGetAssociativeArray(currentContainer_);
    if (list == nullptr) {
        fail(SERIALIZATION_ERROR_INVALID_OPERATION);
    }
    return list;
}

const char* DataDeserializationContext::readNextDictionaryKey() {
    const AssociativeArray* list = currentDictionary();
    if (list == nullptr) {
        return nullptr;
    }
    if (nextIndex_ >= list->count()) {
        fail(SERIALIZATION_ERROR_END_OF_CONTAINER);
        return nullptr;
    }
    // Keys come back in stored order, repeats included. For pairs a=1, a=2 this gives "a" twice,
    // but reading the value by key gives 1 both times. Value reads and nested containers in
    // between do not disturb the walk.
    return associativeArrayGetKeyAtIndex(list, nextIndex_++);
}

bool DataDeserializationContext::hasDictionaryKey(const char* key) {
    const AssociativeArray* list = currentDictionary();
    if (list == nullptr) {
        return false;
    }
    if (key == nullptr) {
        fail(SERIALIZATION_ERROR_NULL_KEY);
        return false;
    }
    // An absent key is an ordinary false here, whereas a read of it would record a failure, so
    // optional entries should be tested with this first.
    return associativeArrayGetFirstIndexOfKey(list, key) != ASSOCIATIVE_ARRAY_NOT_FOUND;
}
