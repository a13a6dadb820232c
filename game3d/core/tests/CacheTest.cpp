// Cache entries: holders counted through attach and detach, the name search, and the release
// that deletes what nobody holds, from the back of a list.

#include "game3d/core/CModelPOD.h"
#include "game3d/core/CTexture.h"
#include "game3d/core/CacheLists.h"
#include "game3d/core/GeomBuilders.h"
#include "tests/support/graphics/RecordingGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Hollo3D {
namespace {

// An entry that writes its name into a log when it is deleted.
class LoggedEntry : public CCache {
public:
    LoggedEntry(const std::string& name, std::vector<std::string>& log) : m_log(log) { m_strName = name; }
    ~LoggedEntry() override { m_log.push_back(m_strName); }

private:
    std::vector<std::string>& m_log;
};

TEST(Cache, ReleaseOfUnheldEntriesWalksFromTheBack) {
    std::vector<std::string> deleted;
    auto* a = new LoggedEntry("A", deleted);
    CacheVector list = {a->AttachCache(), new LoggedEntry("B", deleted), new LoggedEntry("C", deleted)};

    EXPECT_EQ(ReleaseCacheVector(list, true), 2);
    EXPECT_EQ(deleted, (std::vector<std::string>{"C", "B"}));
    ASSERT_EQ(list, CacheVector{a});

    a->DetachCache();
    EXPECT_EQ(ReleaseCacheVector(list, true), 1);
    EXPECT_TRUE(list.empty());
}

TEST(Cache, FindCacheComparesWholeNames) {
    CCache boxRGB;
    boxRGB.m_strName = "Geom-BoxRGB";
    CCache first;
    first.m_strName = "Geom-Sphere";
    CCache second;
    second.m_strName = "Geom-Sphere";
    const CacheVector list = {&boxRGB, &first, &second};

    const struct {
        const char* name;
        CCache* found;
    } cases[] = {
        {"Geom-BoxRGB", &boxRGB}, {"Geom-Box", nullptr}, {"Geom-BoxRGBA", nullptr}, {"", nullptr},
        {"Geom-Sphere", &first},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindCache(list, c.name), c.found) << c.name;
    }
}

TEST(Cache, AttachToMovesAReferenceBetweenHolders) {
    CTexture a;
    CTexture b;
    {
        CMaterial material;
        a.AttachTo(material.m_pTexture[0]);
        b.AttachTo(material.m_pTexture[2]);
        EXPECT_EQ(material.m_pTexture[0], &a);
        EXPECT_EQ(a.m_nRefCount, 1);

        b.AttachTo(material.m_pTexture[0]);  // a is let go
        EXPECT_EQ(material.m_pTexture[0], &b);
        EXPECT_EQ(a.m_nRefCount, 0);
        EXPECT_EQ(b.m_nRefCount, 2);

        b.AttachTo(material.m_pTexture[0]);  // the same entry again keeps one reference for the slot
        EXPECT_EQ(b.m_nRefCount, 2);
    }
    EXPECT_EQ(b.m_nRefCount, 0);  // the material gave back both of its references
}

TEST(Cache, ReleaseCachesEmptiesAllThreeListsGeometriesFirst) {
    support::RecordingGL gl;
    auto* texture = new CTexture;
    texture->m_nTexture = 9;
    TextureCache().push_back(texture);
    ModelCache().push_back(new CModelPOD);
    CGeom* box = CreateBox(0xFFFFFFFF, 1.0f, 1.0f, 1.0f);
    texture->AttachTo(box->m_Material.m_pTexture[0]);  // held until the box goes
    GeomCache().push_back(box);
    GeomCache().push_back(CreateAxisXYZ(1.0f));

    EXPECT_EQ(ReleaseCaches(false), 4);
    EXPECT_TRUE(GeomCache().empty());
    EXPECT_TRUE(ModelCache().empty());
    EXPECT_TRUE(TextureCache().empty());
    EXPECT_EQ(gl.countCalls("glDeleteTextures(1, "), 1u);
}

TEST(CacheDeathTest, DestroyingAHeldEntryOrDetachingAtZeroEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* held = new CCache;
    held->AttachCache();
    EXPECT_DEATH(delete held, "Assertion failed: \\(0 == m_nRefCount\\), function ~CCache");
    held->DetachCache();
    delete held;

    CCache unheld;
    EXPECT_DEATH(unheld.DetachCache(), "Assertion failed: \\(m_nRefCount > 0\\), function DetachCache");
}

}  // namespace
}  // namespace Hollo3D
