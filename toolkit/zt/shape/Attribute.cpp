/*
 * Manages the optional table: copying duplicates the other holder's table or leaves none where it
 * has none, and assigning from a holder without one drops the table held here.
 */
#include <zt/shape/Attribute.h>

zt_Attribute::zt_Attribute() = default;

zt_Attribute::zt_Attribute(const zt_Attribute& other)
    : table(other.table ? std::make_unique<zt_AttributeTable>(*other.table) : nullptr) {}

zt_Attribute& zt_Attribute::operator=(const zt_Attribute& other) {
    if (this != &other)
        table = other.table ? std::make_unique<zt_AttributeTable>(*other.table) : nullptr;
    return *this;
}

zt_Attribute::~zt_Attribute() = default;

zt_AttributeTable& zt_Attribute::attributes() {
    if (!table) table = std::make_unique<zt_AttributeTable>();
    return *table;
}
