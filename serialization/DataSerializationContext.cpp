/*
 * Builds a tree of data values from a sequence of begin, write and end calls. The first begin
 * places its container in result_, and later writes and nested begins go through add, which stores
 * the value in the innermost open container. A nested container is stored in its parent while
 * still empty and then filled in place through a pointer, with the enclosing ones kept on a stack.
 * Once the outermost end has run, result hands out the tree.
 */
#include "serialization/DataSerializationContext.h"

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/HashTable.h"

std::unique_ptr<DataSerializationContext> DataSerializationContext::create() {
    return std::make_unique<DataSerializationContext>();
}

// The boolean is only a placeholder; result refuses to return it because finished_ is still false.
DataSerializationContext::DataSerializationContext() : result_(valueCreateBoolean(false)) {}

// The returned address is that of the stored value, not of the argument, which has been moved
// from; begin needs it to fill a nested container. In an array the key is ignored.
DataValue* DataSerializationContext::add(const char* key, DataValue value) {
    if (currentContainer_ == nullptr) {
        fail(SERIALIZATION_ERROR_NO_CONTAINER_STARTED);
        return nullptr;
    }
    if (DataArray* array = valueGetArray(currentContainer_)) {
        arrayAppend(array, std::move(value));
        return arrayGet(array, array->count() - 1);
    }
    if (key == nullptr) {
        fail(SERIALIZATION_ERROR_NULL_KEY);
        return nullptr;
    }
    if (HashTable* table = valueGetHashTable(currentContainer_)) {
        hashSet(table, key, std::move(value));
        // A second lookup is needed to learn where the table put the value.
        return hashGet(table, key);
    }
    AssociativeArray* list = valueGetAssociativeArray(currentContainer_);
    associativeArrayAppend(list, key, std::move(value));
    // The new pair is fetched by index because a key may repeat. After appending a second "a", the
    // index is 1, while a lookup by key could land on the older pair at 0.
    return associativeArrayGetValueAtIndex(list, list->count() - 1);
}

// The new container arrives by value, so when the call fails it is simply destroyed with the
// parameter.
void DataSerializationContext::begin(const char* key, DataValue container) {
    if (currentContainer_ == nullptr) {
        if (finished_) {
            fail(SERIALIZATION_ERROR_MULTIPLE_TOP_LEVEL_CONTAINERS);
            return;
        }
        result_ = std::move(container);
        // This points into the writer itself, so the writer must stay at its address while a
        // container is open.
        currentContainer_ = &result_;
        return;
    }
    // Only the innermost open container ever changes, so the enclosing ones stay where they are.
    DataValue* added = add(key, std::move(container));
    // After a failed add nothing is pushed and the enclosing container remains the current one.
    if (added == nullptr) {
        return;
    }
    containerStack_.push_back(currentContainer_);
    currentContainer_ = added;
}

void DataSerializationContext::end(DataValueType containerType) {
    if (currentContainer_ == nullptr) {
        fail(SERIALIZATION_ERROR_CONTAINER_UNDERFLOW);
        return;
    }
    // A wrong end call leaves the container open and the stack as it was.
    if (currentContainer_->type() != containerType) {
        fail(SERIALIZATION_ERROR_CONTAINER_TYPE_MISMATCH);
        return;
    }
    // Only the outermost container has nothing beneath it on the stack. Closing it sets finished_,
    // which releases the result and bars a second top-level begin.
    if (containerStack_.empty()) {
        currentContainer_ = nullptr;
        finished_ = true;
        return;
    }
    currentContainer_ = containerStack_.back();
    containerStack_.pop_back();
}

void DataSerializationContext::beginStructure(const char* key) {
    begin(key, valueCreateHashTable(hashCreate()));
}

void DataSerializationContext::beginDictionary(const char* key) {
    begin(key, valueCreateAssociativeArray(associativeArrayCreate()));
}

void DataSerializationContext::beginArray(const char* key) {
    begin(key, valueCreateArray(arrayCreate()));
}

void DataSerializationContext::endStructure() {
    end(DATA_TYPE_HASH_TABLE);
}

void DataSerializationContext::endDictionary() {
    end(DATA_TYPE_ASSOCIATIVE_ARRAY);
}

void DataSerializationContext::endArray() {
    end(DATA_TYPE_ARRAY);
}

// The plain writes ignore what add returns, because a failure has already been reported there and
// nothing was stored.
void DataSerializationContext::writeBoolean(const char* key, bool value) {
    add(key, valueCreateBoolean(value));
}

void DataSerializationContext::writeInt8(const char* key, int8_t value) {
    add(key, valueCreateInt8(value));
}

void DataSerializationContext::writeUInt8(const char* key, uint8_t value) {
    add(key, valueCreateUInt8(value));
}

void DataSerializationContext::writeInt16(const char* key, int16_t value) {
    add(key, valueCreateInt16(value));
}

void DataSerializationContext::writeUInt16(const char* key, uint16_t value) {
    add(key, valueCreateUInt16(value));
}

void DataSerializationContext::writeInt32(const char* key, int32_t value) {
    add(key, valueCreateInt32(value));
}

void DataSerializationContext::writeUInt32(const char* key, uint32_t value) {
    add(key, valueCreateUInt32(value));
}

void DataSerializationContext::writeInt64(const char* key, int64_t value) {
    add(key, valueCreateInt64(value));
}

void DataSerializationContext::writeUInt64(const char* key, uint64_t value) {
    add(key, valueCreateUInt64(value));
}

void DataSerializationContext::writeFloat(const char* key, float value) {
    add(key, valueCreateFloat(value));
}

void DataSerializationContext::writeDouble(const char* key, double value) {
    add(key, valueCreateDouble(value));
}

// The check runs before add, so a value that fails it never enters the tree.
// DataDeserializationContext::readEnumeration looks for the same INT32 type.
void DataSerializationContext::writeEnumeration(const char* key, int32_t value,
                                                EnumerationNames pairs) {
    if (int32_t error = Serialization::checkEnumerationErrors(value, pairs)) {
        fail(error);
        return;
    }
    add(key, valueCreateInt32(value));
}

// The bitfield writes follow the enumeration's order: check first, then store in the unsigned type
// of the same width, which the matching read insists on.
void DataSerializationContext::writeBitfield8(const char* key, uint8_t value, BitNames names) {
    if (int32_t error = Serialization::checkBitfield8Errors(value, names)) {
        fail(error);
        return;
    }
    add(key, valueCreateUInt8(value));
}

void DataSerializationContext::writeBitfield16(const char* key, uint16_t value, BitNames names) {
    if (int32_t error = Serialization::checkBitfield16Errors(value, names)) {
        fail(error);
        return;
    }
    add(key, valueCreateUInt16(value));
}

void DataSerializationContext::writeBitfield32(const char* key, uint32_t value, BitNames names) {
    if (int32_t error = Serialization::checkBitfield32Errors(value, names)) {
        fail(error);
        return;
    }
    add(key, valueCreateUInt32(value));
}

void DataSerializationContext::writeBitfield64(const char* key, uint64_t value, BitNames names) {
    if (int32_t error = Serialization::checkBitfield64Errors(value, names)) {
        fail(error);
        return;
    }
    add(key, valueCreateUInt64(value));
}

void DataSerializationContext::writeString(const char* key, const char* string) {
    // A null text is an error rather than an empty string; a caller that wants an empty one must
    // pass "".
    if (string == nullptr) {
        fail(SERIALIZATION_ERROR_INVALID_OPERATION);
        return;
    }
    add(key, valueCreateString(string));
}

void DataSerializationContext::writeBlob(const char* key, const void* bytes, size_t length) {
    add(key, valueCreateBlob(bytes, length));
}

const DataValue* DataSerializationContext::result() {
    // finished_ tells only that the outermost container was closed. A write that failed on the way
    // does not clear it, so the status must be looked at too. The pointer is good only as long as
    // the writer lives.
    if (!finished_) {
        fail(SERIALIZATION_ERROR_NO_TOP_LEVEL_CONTAINER);
        return nullptr;
    }
    return &result_;
}
