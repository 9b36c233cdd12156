#pragma once
// The attribute holder every shape carries: a keyed table of named or numbered values, made
// when first needed and destroyed with its holder.

#include <map>
#include <memory>
#include <string>
#include <variant>

// A key is a number or a name; numbers and names never collide.
using zt_AttributeKey = std::variant<int, std::string>;
using zt_AttributeValue = std::variant<int, double, std::string>;

// The keyed table itself: at most one value under each key.
class zt_AttributeTable {
public:
    // Stores value under key, replacing whatever was there, of any kind.
    void set(const zt_AttributeKey& key, int value) { entries[key] = value; }
    void set(const zt_AttributeKey& key, double value) { entries[key] = value; }
    void set(const zt_AttributeKey& key, const std::string& value) { entries[key] = value; }
    // A null text is stored as an empty one.
    void set(const zt_AttributeKey& key, const char* value) {
        entries[key] = std::string(value ? value : "");
    }

    // The value under key when it is of the asked kind; null otherwise.
    const int* getInt(const zt_AttributeKey& key) const { return find<int>(key); }
    const double* getDouble(const zt_AttributeKey& key) const { return find<double>(key); }
    const std::string* getString(const zt_AttributeKey& key) const {
        return find<std::string>(key);
    }

    bool contains(const zt_AttributeKey& key) const { return entries.count(key) != 0; }
    // False when key was not there.
    bool remove(const zt_AttributeKey& key) { return entries.erase(key) != 0; }
    int size() const { return static_cast<int>(entries.size()); }

private:
    template <typename T> const T* find(const zt_AttributeKey& key) const {
        const auto it = entries.find(key);
        return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
    }

    std::map<zt_AttributeKey, zt_AttributeValue> entries;
};

// Polymorphic root of every shape; owns its attribute table.
class zt_Attribute {
public:
    zt_Attribute();
    // Copies get a table of their own.
    zt_Attribute(const zt_Attribute& other);
    zt_Attribute& operator=(const zt_Attribute& other);
    virtual ~zt_Attribute();

    // The table, made empty on first use.
    zt_AttributeTable& attributes();
    // The table, or null while none has been made.
    const zt_AttributeTable* findAttributes() const { return table.get(); }
    // Destroys the table; the next use makes a new, empty one.
    void clearAttributes() { table.reset(); }

private:
    std::unique_ptr<zt_AttributeTable> table;
};
