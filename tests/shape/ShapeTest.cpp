/*
 * Checks the material mode, material ID, palette and attribute table that shapes get from
 * zt_Shape. The base reaches its palette through a pointer, so most tests use PaletteShape, which
 * supplies the storage; a bare zt_Shape covers the case of a null palette. The setters change the
 * mode as a side effect, which is why many tests read it after a call that stores or refuses
 * something.
 */
#include <zt/material/Material.h>
#include <zt/shape/Shape.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The smallest concrete shape: owns its palette and points the base at it, as real shapes do.
class PaletteShape : public zt_Shape {
public:
    // The pointer is set in the body because ownPalette is constructed only after the base.
    PaletteShape() : zt_Shape(TYPE_INDEXFACESET) { setPalette(&ownPalette); }
    PaletteShape(const PaletteShape& other) : zt_Shape(other), ownPalette(other.ownPalette) {
        // Makes the copy use its own palette, whatever pointer the base holds after copying;
        // sharing the other's would leave it dangling once that shape is gone.
        setPalette(&ownPalette);
    }

private:
    zt_Palette ownPalette;
};

zt_Material red() {
    zt_Material m;
    m.setDiffuse(1, 0, 0);
    return m;
}

} // namespace

TEST(Shape, FreshShape) {
    PaletteShape s;
    EXPECT_EQ(s.getObjectType(), TYPE_INDEXFACESET);
    EXPECT_EQ(s.getMaterialMode(), 0);
    EXPECT_EQ(s.getPaletteSize(), 0);
    EXPECT_EQ(s.getMaterialID(), -1);
    EXPECT_TRUE(s.getPaletteMaterials().empty());
    EXPECT_EQ(s.getPalette()->getObjectType(), TYPE_PALETTE);
    EXPECT_EQ(s.findAttributes(), nullptr);
}

TEST(Shape, SetPaletteMaterialPadsAndOverwrites) {
    PaletteShape s;
    // Index 3 in an empty palette fills 0 to 2 with default materials first, so the size becomes
    // 4.
    EXPECT_TRUE(s.setPaletteMaterial(red(), 3));
    EXPECT_EQ(s.getMaterialMode(), 2);
    ASSERT_EQ(s.getPaletteSize(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(*s.getPaletteMaterial(i) == zt_Material());
    EXPECT_TRUE(*s.getPaletteMaterial(3) == red());
    // Distinct storage, not the shared default.
    EXPECT_NE(s.getPaletteMaterial(0), &MatDefault);

    zt_Material blue;
    blue.setDiffuse(0, 0, 1);
    EXPECT_TRUE(s.setPaletteMaterial(blue, 1));
    EXPECT_EQ(s.getPaletteSize(), 4);
    EXPECT_TRUE(*s.getPaletteMaterial(1) == blue);
    // Both accessors must lead to the same stored element, not to copies.
    EXPECT_TRUE(&s.getPaletteMaterials()[1] == s.getPaletteMaterial(1));

    // Appending exactly at the end needs no padding.
    EXPECT_TRUE(s.setPaletteMaterial(blue, 4));
    EXPECT_EQ(s.getPaletteSize(), 5);
}

TEST(Shape, RefusedIndicesStoreNothingButSetTheMode) {
    // Covers negative values, the first index past the limit and the largest int, for which
    // computing id + 1 would overflow.
    for (const int id : {-1, -1000, ZT_PALETTE_MAX_SIZE, 2147483647}) {
        SCOPED_TRACE(id);
        PaletteShape s;
        // Starts from mode 0, so that the 2 below can only come from the refused call.
        s.setMaterialMode(0);
        EXPECT_FALSE(s.setPaletteMaterial(red(), id));
        EXPECT_EQ(s.getPaletteSize(), 0);
        EXPECT_EQ(s.getMaterialMode(), 2);
    }
    PaletteShape s;
    // The highest accepted index pads the palette to exactly its maximum size.
    EXPECT_TRUE(s.setPaletteMaterial(red(), ZT_PALETTE_MAX_SIZE - 1));
    EXPECT_EQ(s.getPaletteSize(), ZT_PALETTE_MAX_SIZE);
}

TEST(Shape, MissedLookupsGiveTheDefaultMaterial) {
    PaletteShape s;
    EXPECT_EQ(s.getPaletteMaterial(0), &MatDefault);
    s.pushPaletteMaterial(red());
    s.pushPaletteMaterial(red());
    EXPECT_EQ(s.getMaterialMode(), 2);
    EXPECT_EQ(s.getPaletteMaterial(-1), &MatDefault);
    EXPECT_EQ(s.getPaletteMaterial(s.getPaletteSize()), &MatDefault);
    EXPECT_EQ(s.getPaletteMaterial(1 << 30), &MatDefault);
    EXPECT_TRUE(*s.getPaletteMaterial(1) == red());
    // Missed lookups hand out the address of this shared object, so it must still equal a fresh
    // material.
    EXPECT_TRUE(MatDefault == zt_Material());
}

TEST(Shape, ChosenMaterialAndClear) {
    PaletteShape s;
    s.pushPaletteMaterial(red());
    s.setMaterialID(2);
    EXPECT_EQ(s.getMaterialID(), 2);
    EXPECT_EQ(s.getMaterialMode(), 1);
    s.clearMaterial();
    EXPECT_EQ(s.getMaterialID(), -1);
    EXPECT_EQ(s.getPaletteSize(), 0);
    // Clearing resets the ID and the palette but leaves the mode that setMaterialID chose.
    EXPECT_EQ(s.getMaterialMode(), 1);
    // Negative IDs are stored as given, not folded into -1.
    s.setMaterialID(-7);
    EXPECT_EQ(s.getMaterialID(), -7);
}

TEST(Shape, WithoutPaletteNothingBreaks) {
    zt_Shape bare(TYPE_SHAPE);
    EXPECT_EQ(bare.getPalette(), nullptr);
    bare.clearMaterial();
    bare.setMaterialID(3);
    EXPECT_EQ(bare.getMaterialMode(), 1);
    bare.pushPaletteMaterial(red());
    EXPECT_FALSE(bare.setPaletteMaterial(red(), 0));
    // The mode changes to 2 although there is no palette to store into, and the ID 3 chosen above
    // is back at -1.
    EXPECT_EQ(bare.getMaterialMode(), 2);
    EXPECT_EQ(bare.getMaterialID(), -1);
    EXPECT_EQ(bare.getPaletteSize(), 0);
    EXPECT_EQ(bare.getPaletteMaterial(0), &MatDefault);
    EXPECT_TRUE(bare.getPaletteMaterials().empty());
}

TEST(Shape, AttributeTableMadeOnFirstUseAndTyped) {
    PaletteShape s;
    EXPECT_EQ(s.findAttributes(), nullptr);
    zt_AttributeTable& t = s.attributes();
    EXPECT_EQ(s.findAttributes(), &t);
    t.set(1, 10);
    t.set(2, 2.5);
    t.set("name", "sphere");
    t.set("count", 3);
    t.set(std::string("one"), 1.0);
    EXPECT_EQ(*t.getInt(1), 10);
    EXPECT_DOUBLE_EQ(*t.getDouble(2), 2.5);
    EXPECT_EQ(*t.getString("name"), "sphere");
    EXPECT_EQ(*t.getInt("count"), 3);
    // Numbered and named keys are separate; a value of another kind is not converted.
    EXPECT_EQ(t.getInt("1"), nullptr);
    EXPECT_EQ(t.getDouble(1), nullptr);
    EXPECT_EQ(t.getInt("missing"), nullptr);
    // Storing under an existing key replaces the kind along with the value, so the int lookup now
    // misses.
    t.set(1, "replaced");
    EXPECT_EQ(t.getInt(1), nullptr);
    EXPECT_EQ(*t.getString(1), "replaced");
    // The cast selects the text overload; a null pointer is stored as an empty string.
    t.set(3, static_cast<const char*>(nullptr));
    EXPECT_EQ(*t.getString(3), "");
    // The keys are 1, 2, 3, "name", "count" and "one"; replacing the value of 1 added none.
    EXPECT_EQ(t.size(), 6);
    EXPECT_TRUE(t.remove("count"));
    EXPECT_FALSE(t.remove("count"));

    // A copy owns a table of its own.
    PaletteShape copy(s);
    ASSERT_NE(copy.findAttributes(), nullptr);
    EXPECT_NE(copy.findAttributes(), s.findAttributes());
    copy.attributes().set("name", "cube");
    EXPECT_EQ(*s.attributes().getString("name"), "sphere");

    s.clearAttributes();
    EXPECT_EQ(s.findAttributes(), nullptr);
    // Asking for the table again makes a new, empty one.
    EXPECT_EQ(s.attributes().size(), 0);
}

TEST(Shape, CopyTakesModeAndPaletteButPointsAtItsOwn) {
    PaletteShape s;
    s.setPaletteMaterial(red(), 1);
    PaletteShape copy(s);
    EXPECT_EQ(copy.getMaterialMode(), 2);
    EXPECT_EQ(copy.getObjectType(), TYPE_INDEXFACESET);
    EXPECT_EQ(copy.getPaletteSize(), 2);
    EXPECT_NE(copy.getPalette(), s.getPalette());
    // Emptying the copy's palette must leave both entries of the source in place.
    copy.clearMaterial();
    EXPECT_EQ(s.getPaletteSize(), 2);
}
