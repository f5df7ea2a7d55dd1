/*
 * Stores a whole container of data values through any serialization context and rebuilds it later.
 * The "data" array holds a kind name and then an array of items, where an item is a type and a
 * value, preceded by a key unless its container is an array. A nested container's value is again
 * such an array, so a hash table with a=5 becomes ["structure", ["a", DATA_TYPE_INT32, 5]].
 * serialize and deserialize both keep their open containers on an explicit stack, and must agree
 * exactly on this order because the elements carry no names of their own.
 */
#include "serialization/DataValueSerialization.h"

#include <string>
#include <vector>

#include "framework/AssociativeArray.h"
#include "framework/DataArray.h"
#include "framework/HashTable.h"

namespace {

// Both directions use this table, so a new type needs an entry here as well as a case in
// writeScalar and readScalar. DATA_TYPE_POINTER has none, as serialize skips pointers.
const EnumerationPair typeNames[] = {
    {"DATA_TYPE_BOOLEAN", DATA_TYPE_BOOLEAN},
    {"DATA_TYPE_INT8", DATA_TYPE_INT8},
    {"DATA_TYPE_UINT8", DATA_TYPE_UINT8},
    {"DATA_TYPE_INT16", DATA_TYPE_INT16},
    {"DATA_TYPE_UINT16", DATA_TYPE_UINT16},
    {"DATA_TYPE_INT32", DATA_TYPE_INT32},
    {"DATA_TYPE_UINT32", DATA_TYPE_UINT32},
    {"DATA_TYPE_INT64", DATA_TYPE_INT64},
    {"DATA_TYPE_UINT64", DATA_TYPE_UINT64},
    {"DATA_TYPE_FLOAT", DATA_TYPE_FLOAT},
    {"DATA_TYPE_DOUBLE", DATA_TYPE_DOUBLE},
    {"DATA_TYPE_STRING", DATA_TYPE_STRING},
    {"DATA_TYPE_BLOB", DATA_TYPE_BLOB},
    {"DATA_TYPE_HASH_TABLE", DATA_TYPE_HASH_TABLE},
    {"DATA_TYPE_ARRAY", DATA_TYPE_ARRAY},
    {"DATA_TYPE_ASSOCIATIVE_ARRAY", DATA_TYPE_ASSOCIATIVE_ARRAY},
};

// Decides between a nested array and a scalar in both directions, so it must cover the same types
// as emptyContainer and Items.
bool isContainer(DataValueType type) {
    return type == DATA_TYPE_HASH_TABLE || type == DATA_TYPE_ARRAY ||
           type == DATA_TYPE_ASSOCIATIVE_ARRAY;
}

DataValue emptyContainer(DataValueType type) {
    switch (type) {
        case DATA_TYPE_HASH_TABLE:
            return valueCreateHashTable(hashCreate());
        case DATA_TYPE_ARRAY:
            return valueCreateArray(arrayCreate());
        // Callers pass only container types, which leaves the associative array for the default.
        // Any other type would silently become one too.
        default:
            return valueCreateAssociativeArray(associativeArrayCreate());
    }
}

// The (key, value) pairs of a container in stored order; keys are null in an array.
struct Items {
    // Gathers pointers and copies no data, so the container must stay alive and unchanged while it
    // is walked.
    explicit Items(const DataValue& container) {
        if (const DataArray* array = valueGetArray(&container)) {
            for (const DataValue& value : array->values) {
                entries.push_back({nullptr, &value});
            }
        } else if (const AssociativeArray* list = valueGetAssociativeArray(&container)) {
            for (size_t index = 0; index < list->count(); index++) {
                entries.push_back({list->keys[index].c_str(), &list->values[index]});
            }
        } else if (const HashTable* table = valueGetHashTable(&container)) {
            // The items follow whatever order hashGetKeys gives, and the key pointers are borrowed
            // from it.
            for (const char* key : hashGetKeys(table)) {
                entries.push_back({key, hashGet(table, key)});
            }
        }
    }

    struct Entry {
        const char* key;
        const DataValue* value;
    };
    std::vector<Entry> entries;
    // Index of the item to write next; it lets serialize resume a container after finishing one
    // nested inside it.
    size_t next = 0;
};

// The keys are null throughout because items are written into an array, where position alone
// counts.
void writeScalar(const DataValue& value, SerializationContext& context) {
    const DataValue::Value& v = value.value();
    switch (value.type()) {
        case DATA_TYPE_BOOLEAN:
            context.writeBoolean(nullptr, v.boolean);
            break;
        case DATA_TYPE_INT8:
            context.writeInt8(nullptr, v.int8);
            break;
        case DATA_TYPE_UINT8:
            context.writeUInt8(nullptr, v.uint8);
            break;
        case DATA_TYPE_INT16:
            context.writeInt16(nullptr, v.int16);
            break;
        case DATA_TYPE_UINT16:
            context.writeUInt16(nullptr, v.uint16);
            break;
        case DATA_TYPE_INT32:
            context.writeInt32(nullptr, v.int32);
            break;
        case DATA_TYPE_UINT32:
            context.writeUInt32(nullptr, v.uint32);
            break;
        case DATA_TYPE_INT64:
            context.writeInt64(nullptr, v.int64);
            break;
        case DATA_TYPE_UINT64:
            context.writeUInt64(nullptr, v.uint64);
            break;
        case DATA_TYPE_FLOAT:
            context.writeFloat(nullptr, v.float32);
            break;
        case DATA_TYPE_DOUBLE:
            context.writeDouble(nullptr, v.float64);
            break;
        case DATA_TYPE_STRING:
            // A null string goes out as an empty one, since a writer such as
            // DataSerializationContext rejects null.
            context.writeString(nullptr, v.string != nullptr ? v.string : "");
            break;
        case DATA_TYPE_BLOB:
            context.writeBlob(nullptr, v.blob.bytes, v.blob.length);
            break;
        // Containers and pointers never get this far, because serialize deals with them first.
        default:
            break;
    }
}

// Reads a value of a scalar type as an owned value; nothing is read for other types.
DataValue readScalar(DataValueType type, DeserializationContext& context) {
    switch (type) {
        case DATA_TYPE_BOOLEAN:
            return valueCreateBoolean(context.readBoolean(nullptr));
        case DATA_TYPE_INT8:
            return valueCreateInt8(context.readInt8(nullptr));
        case DATA_TYPE_UINT8:
            return valueCreateUInt8(context.readUInt8(nullptr));
        case DATA_TYPE_INT16:
            return valueCreateInt16(context.readInt16(nullptr));
        case DATA_TYPE_UINT16:
            return valueCreateUInt16(context.readUInt16(nullptr));
        case DATA_TYPE_INT32:
            return valueCreateInt32(context.readInt32(nullptr));
        case DATA_TYPE_UINT32:
            return valueCreateUInt32(context.readUInt32(nullptr));
        case DATA_TYPE_INT64:
            return valueCreateInt64(context.readInt64(nullptr));
        case DATA_TYPE_UINT64:
            return valueCreateUInt64(context.readUInt64(nullptr));
        case DATA_TYPE_FLOAT:
            return valueCreateFloat(context.readFloat(nullptr));
        case DATA_TYPE_DOUBLE:
            return valueCreateDouble(context.readDouble(nullptr));
        case DATA_TYPE_STRING: {
            // The text is copied into an owned value. A null from a failed read becomes an empty
            // string, which is thrown away later because the status is set.
            const char* text = context.readString(nullptr);
            return valueCreateString(text != nullptr ? text : "");
        }
        case DATA_TYPE_BLOB: {
            size_t length = 0;
            const uint8_t* bytes = context.readBlob(nullptr, &length);
            // A failed read forces the length to 0, so no bytes are taken from a null pointer.
            return valueCreateBlob(bytes, bytes != nullptr ? length : 0);
        }
        default:
            return valueCreateBoolean(false);
    }
}

// The key matters only for the two keyed containers. If the container is really the placeholder
// for an unknown kind, no branch matches and the value is dropped.
void addItem(DataValue& container, std::string& key, DataValue value) {
    if (DataArray* array = valueGetArray(&container)) {
        arrayAppend(array, std::move(value));
    } else if (AssociativeArray* list = valueGetAssociativeArray(&container)) {
        associativeArrayAppend(list, key, std::move(value));
    } else if (HashTable* table = valueGetHashTable(&container)) {
        hashSet(table, key, std::move(value));
    }
}

}  // namespace

namespace DataValueSerialization {

void serialize(const DataValue& value, SerializationContext& context) {
    context.beginArray("data");
    switch (value.type()) {
        case DATA_TYPE_HASH_TABLE:
            context.writeString(nullptr, "structure");
            break;
        case DATA_TYPE_ARRAY:
            context.writeString(nullptr, "array");
            break;
        case DATA_TYPE_ASSOCIATIVE_ARRAY:
            context.writeString(nullptr, "dictionary");
            break;
        // Only a container can be the root. For anything else the "data" array is closed empty,
        // without a kind.
        default:
            context.endArray();
            return;
    }

    // Nested containers are walked with an explicit stack, so any depth is safe.
    std::vector<Items> open;
    open.emplace_back(value);
    context.beginArray(nullptr);
    while (!open.empty()) {
        Items& items = open.back();
        if (items.next == items.entries.size()) {
            context.endArray();
            open.pop_back();
            continue;
        }
        // The entry is copied and next advanced now, because the emplace_back below may move the
        // elements of open and leave items dangling.
        Items::Entry entry = items.entries[items.next++];
        // The test comes before the key is written. Skipping later would leave a key without its
        // type and value and shift everything the reader takes after it.
        if (entry.value->type() == DATA_TYPE_POINTER) {
            continue;
        }
        if (entry.key != nullptr) {
            context.writeString(nullptr, entry.key);
        }
        context.writeEnumeration(nullptr, entry.value->type(), typeNames);
        if (isContainer(entry.value->type())) {
            // Opening the array and pushing the level go together: the top of the loop closes one
            // array for each level it pops.
            context.beginArray(nullptr);
            open.emplace_back(*entry.value);
        } else {
            writeScalar(*entry.value, context);
        }
    }
    // Closes the outer "data" array; the item arrays were closed in the loop.
    context.endArray();
}

// Gives back an owned container, or a boolean false on failure or for an unknown kind, so callers
// can test the type of the result.
DataValue deserialize(DeserializationContext& context) {
    context.beginArray("data");
    const char* kind = context.readString(nullptr);
    DataValue result = valueCreateBoolean(false);
    if (kind != nullptr) {
        std::string_view name(kind);
        if (name == "structure") {
            result = emptyContainer(DATA_TYPE_HASH_TABLE);
        } else if (name == "array") {
            result = emptyContainer(DATA_TYPE_ARRAY);
        } else if (name == "dictionary") {
            result = emptyContainer(DATA_TYPE_ASSOCIATIVE_ARRAY);
        }
    }

    // Each open level is a container being filled, with the number of items its array holds
    // and the key it will be stored under in its parent. An unknown kind is read like an array
    // whose values are dropped.
    struct Level {
        DataValue container;
        size_t itemCount;
        size_t consumed;
        std::string keyInParent;
    };
    std::vector<Level> open;
    // This counts array elements, not items: a hash table with two entries reports 6.
    size_t count = context.beginArray(nullptr);
    // Leaving here means open is never empty below, where its front and back are used without a
    // test.
    if (context.status != SERIALIZATION_ERROR_OK) {
        return valueCreateBoolean(false);
    }
    open.push_back({std::move(result), count, 0, {}});
    while (context.status == SERIALIZATION_ERROR_OK) {
        Level& level = open.back();
        // The comparison is not for equality because consumed grows in steps of 2 or 3 and could
        // jump over a count that does not fit.
        if (level.consumed >= level.itemCount) {
            context.endArray();
            if (open.size() == 1) {
                break;
            }
            // A finished container is moved out before pop_back destroys its level, and only then
            // stored in the parent, which has become the back.
            Level finished = std::move(open.back());
            open.pop_back();
            addItem(open.back().container, finished.keyInParent, std::move(finished.container));
            continue;
        }
        DataValueType containerType = level.container.type();
        std::string key;
        if (containerType == DATA_TYPE_HASH_TABLE || containerType == DATA_TYPE_ASSOCIATIVE_ARRAY) {
            const char* text = context.readString(nullptr);
            key = text != nullptr ? text : "";
            // A keyed item takes three elements, so two entries bring consumed from 0 to 3 to 6,
            // the full count. An array item takes two.
            level.consumed++;
        }
        auto type = static_cast<DataValueType>(context.readEnumeration(nullptr, typeNames));
        // The value is counted before it is read, since level may dangle once a nested level has
        // been pushed.
        level.consumed += 2;
        if (context.status != SERIALIZATION_ERROR_OK) {
            break;
        }
        if (isContainer(type)) {
            // The root counts as a level, so at most MAXIMUM_NESTING containers are open at once.
            // This bounds the depth that input can demand, and the check precedes beginArray so
            // that nothing is opened in vain.
            if (open.size() >= DataValueSerialization::MAXIMUM_NESTING) {
                context.status = SERIALIZATION_ERROR_INVALID_OPERATION;
                if (context.throwOnFailure) {
                    throw SerializationFailure{context.status};
                }
                break;
            }
            // If this fails, the level is still pushed, but the loop condition ends the loop
            // before it is used.
            size_t nestedCount = context.beginArray(nullptr);
            open.push_back({emptyContainer(type), nestedCount, 0, std::move(key)});
        } else {
            // A failed scalar read still adds a default value; the set status then ends the loop
            // and the whole result is discarded.
            addItem(level.container, key, readScalar(type, context));
        }
    }
    if (context.status == SERIALIZATION_ERROR_OK) {
        context.endArray();
    }
    // The status is tested again because the endArray just above can fail as well. The type test
    // catches the unknown kind, whose front level still holds a boolean.
    if (context.status != SERIALIZATION_ERROR_OK || !isContainer(open.front().container.type())) {
        return valueCreateBoolean(false);
    }
    // The container is a member of a vector element, so without std::move the return would copy
    // it.
    return std::move(open.front().container);
}

}  // namespace DataValueSerialization
