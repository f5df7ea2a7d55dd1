#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class HashTable;
class DataArray;
class AssociativeArray;

// Which member of a DataValue is meaningful. Types 0 to 10 are the numeric kinds (a boolean
// counts as 0 or 1). The names of 0 to 10 and 12 to 16 are also the stored names of the types.
enum DataValueType : int32_t {
    DATA_TYPE_INVALID = -1,  // a disposed or moved-from value
    DATA_TYPE_BOOLEAN = 0,
    DATA_TYPE_INT8 = 1,
    DATA_TYPE_UINT8 = 2,
    DATA_TYPE_INT16 = 3,
    DATA_TYPE_UINT16 = 4,
    DATA_TYPE_INT32 = 5,
    DATA_TYPE_UINT32 = 6,
    DATA_TYPE_INT64 = 7,
    DATA_TYPE_UINT64 = 8,
    DATA_TYPE_FLOAT = 9,
    DATA_TYPE_DOUBLE = 10,
    DATA_TYPE_POINTER = 11,
    DATA_TYPE_STRING = 12,
    DATA_TYPE_BLOB = 13,
    DATA_TYPE_HASH_TABLE = 14,
    DATA_TYPE_ARRAY = 15,
    DATA_TYPE_ASSOCIATIVE_ARRAY = 16,
};

// A tagged value: a boolean, a number of any width, a pointer, a text, a blob or a container.
// An owned value holds its own text, bytes or container and releases it when destroyed or
// disposed; a value that is not owned only refers to something the caller keeps alive. Numbers
// and pointers are never owned.
//
// Copying a value is valueCopy (an owned value gets its own deep copy, other values share the
// pointer). Moving hands the ownership over and leaves the source DATA_TYPE_INVALID.
class DataValue {
  public:
    union Value {
        bool boolean;
        int8_t int8;
        uint8_t uint8;
        int16_t int16;
        uint16_t uint16;
        int32_t int32;
        uint32_t uint32;
        int64_t int64;
        uint64_t uint64;
        float float32;
        double float64;
        void* pointer;
        const char* string;
        struct {
            const uint8_t* bytes;
            size_t length;
        } blob;
        HashTable* hashTable;
        DataArray* array;
        AssociativeArray* associativeArray;
    };

    DataValue() = default;
    DataValue(const DataValue& other);
    DataValue(DataValue&& other) noexcept;
    DataValue& operator=(const DataValue& other);
    DataValue& operator=(DataValue&& other) noexcept;
    ~DataValue();

    DataValueType type() const { return type_; }
    bool owned() const { return owned_; }
    const Value& value() const { return value_; }

  private:
    friend DataValue makeDataValue(DataValueType, bool, Value);
    friend void valueDispose(DataValue*);
    void release();

    DataValueType type_ = DATA_TYPE_INVALID;
    bool owned_ = false;
    Value value_{};
};

// The length that tells valueCreateString to measure a zero-terminated text.
constexpr size_t DATA_VALUE_MEASURE_LENGTH = SIZE_MAX;

// Numbers and pointers: never owned, every other bit of the value zero.
DataValue valueCreateBoolean(bool value);
DataValue valueCreateInt8(int8_t value);
DataValue valueCreateUInt8(uint8_t value);
DataValue valueCreateInt16(int16_t value);
DataValue valueCreateUInt16(uint16_t value);
DataValue valueCreateInt32(int32_t value);
DataValue valueCreateUInt32(uint32_t value);
DataValue valueCreateInt64(int64_t value);
DataValue valueCreateUInt64(uint64_t value);
DataValue valueCreateFloat(float value);
DataValue valueCreateDouble(double value);
DataValue valueCreatePointer(void* pointer);

// With `copy`, an owned value holding a zero-terminated copy of the first `length` bytes of the
// text (DATA_VALUE_MEASURE_LENGTH: up to its terminator); without, a value that refers to the
// caller's text and does not own it.
DataValue valueCreateString(const char* text, size_t length = DATA_VALUE_MEASURE_LENGTH,
                            bool copy = true);
// With `copy`, an owned value holding a copy of the bytes; without, a reference to them.
DataValue valueCreateBlob(const void* bytes, size_t length, bool copy = true);

// Containers: a new container handed over (owned), a deep copy of the caller's container
// (`copy` true: owned) or a reference to it (`copy` false: not owned).
DataValue valueCreateHashTable(std::unique_ptr<HashTable> table);
DataValue valueCreateHashTable(HashTable* table, bool copy);
DataValue valueCreateArray(std::unique_ptr<DataArray> array);
DataValue valueCreateArray(DataArray* array, bool copy);
DataValue valueCreateAssociativeArray(std::unique_ptr<AssociativeArray> list);
DataValue valueCreateAssociativeArray(AssociativeArray* list, bool copy);

// Same type and owned flag; an owned value's text, bytes or container is copied deeply.
DataValue valueCopy(const DataValue& value);

// Releases what an owned value holds and makes it DATA_TYPE_INVALID. A value that is not owned
// is left exactly as it is; null is ignored.
void valueDispose(DataValue* value);

// Getters accept null and answer 0, false or null. Numeric getters convert between the numeric
// kinds: integers keep their low bits or are extended by their own signedness, floating-point
// numbers are truncated toward zero (clamped to the target's range, NaN giving 0).
bool valueGetBoolean(const DataValue* value);
int8_t valueGetInt8(const DataValue* value);
uint8_t valueGetUInt8(const DataValue* value);
int16_t valueGetInt16(const DataValue* value);
uint16_t valueGetUInt16(const DataValue* value);
int32_t valueGetInt32(const DataValue* value);
uint32_t valueGetUInt32(const DataValue* value);
int64_t valueGetInt64(const DataValue* value);
uint64_t valueGetUInt64(const DataValue* value);
float valueGetFloat(const DataValue* value);
double valueGetDouble(const DataValue* value);

// The pointer of a pointer, string, blob or container value; null for numbers.
const void* valueGetPointer(const DataValue* value);
// The text of a string value; null for every other type.
const char* valueGetString(const DataValue* value);
// The bytes and byte count of a blob, or the text of a string with its length; null for every
// other type (*outLength is then left untouched).
const void* valueGetBlob(const DataValue* value, size_t* outLength);
// The container when the type matches; null otherwise.
HashTable* valueGetHashTable(const DataValue* value);
DataArray* valueGetArray(const DataValue* value);
AssociativeArray* valueGetAssociativeArray(const DataValue* value);
