// The texture cache under a hand-driven director, once over the recording GL and once over Mesa: one
// texture per file, the loader thread and the once-per-frame delivery.

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/PoolManager.h"
#include "engine/base/tests/DirectorFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/tests/ImageTestFiles.h"
#include "engine/renderer/tests/RendererFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace lumo2d {
namespace {

using testing::Bytes;

// kMesa: the director and the cache work on a headless Mesa context drawing into a framebuffer object.
template <bool kMesa>
class TextureCacheFixture : public testing::DirectorFixture {
protected:
    // The GL side has to be ready before the base SetUp, because the director starts working with
    // it there. The Mesa run opens its context first and reads the real size limit, while the
    // recording run sets the limit to 64.
    void SetUp() override {
        if constexpr (kMesa) {
            const std::string error = m_target.open(480, 320);
            ASSERT_EQ(error, "");
            GLint max = 0;
            plat::gl::api().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
            m_maxTextureSize = max;
        } else {
            gl.setInteger(GL_MAX_TEXTURE_SIZE, m_maxTextureSize);
        }
        DirectorFixture::SetUp();
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/lumora-textures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // FileUtils is a singleton that outlives the test, so its search paths are saved here and
        // put back in TearDown.
        m_searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(m_dir.string() + "/", true);
        cache = director->getTextureCache();
        cache->removeAllTextures();  // the statistics sheet the director loads on a working GL
    }
    void TearDown() override {
        // The loader thread is stopped first, since it could still be reading from the folder and
        // the search paths that the next steps take away. The GL target closes last, after the
        // director has let go of its textures.
        cache->waitForQuit();
        FileUtils::getInstance()->setSearchPaths(m_searchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        DirectorFixture::TearDown();
        std::filesystem::remove_all(m_dir);
        m_target.close();
    }

    // A PNG of width x height RGBA pixels written as `name`; its full path.
    std::string writePng(const std::string& name, int width = 4, int height = 2) {
        const std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0x80);
        const Bytes png = testing::writePng(PNG_FORMAT_RGBA, width, height, pixels.data());
        const std::string path = (m_dir / name).string();
        // The unnamed stream closes at the end of the statement, so the file is complete on disk
        // before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return path;
    }

    // Waits until the loader has finished this many requests, without delivering any of them. A
    // timeout fails the test, but the ASSERT returns only from this helper and the caller runs on.
    void waitForResults(size_t count) { ASSERT_TRUE(cache->waitForResults(count, std::chrono::seconds(20))); }
    // Ticks until every pending request is delivered (the first tick of a new timer only starts it).
    void deliverAll() {
        // The limit of 10 ticks turns a delivery that never comes into a failed expectation rather
        // than an endless loop. It is ample for the one or two requests a test leaves pending.
        for (int i = 0; i < 10 && cache->getPendingRequests() > 0; ++i) {
            tick();
        }
        EXPECT_EQ(cache->getPendingRequests(), 0);
    }

    TextureCache* cache = nullptr;
    // Holds the limit given to the recording GL; under Mesa, SetUp replaces it with the driver's
    // own.
    int m_maxTextureSize = 64;
    testing::HeadlessTarget m_target;
    std::filesystem::path m_dir;
    std::vector<std::string> m_searchPaths;

    void loadsByPathOnceUnderTheFullPath() {
        const std::string full = writePng("a.png");
        Texture2D* texture = cache->addImage("a.png");
        ASSERT_NE(texture, nullptr);
        // Entries are stored under the full path, so the short name and the full path find the
        // same texture and the file isn't loaded twice.
        EXPECT_EQ(cache->addImage(full), texture);
        EXPECT_EQ(cache->getTextureForKey("a.png"), texture);
        EXPECT_EQ(cache->getTextureForKey(full), texture);
        EXPECT_EQ(cache->addImage("missing.png"), nullptr);

        // One pixel over the limit decodes as an image but fails as a texture, and the failure
        // must leave no entry behind.
        writePng("wide.png", m_maxTextureSize + 1, 1);
        EXPECT_EQ(cache->addImage("wide.png"), nullptr);
        EXPECT_EQ(cache->getTextureForKey("wide.png"), nullptr);

        auto* failing = new Image();  // no pixels: the upload fails
        EXPECT_EQ(cache->addImage(failing, "key"), nullptr);
        EXPECT_EQ(cache->getTextureForKey("key"), nullptr);
        failing->release();
        // Only a.png is counted: the missing file, the wide image and the empty image added
        // nothing.
        EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
        cache->removeTextureForKey("a.png");
        EXPECT_EQ(cache->getTextureForKey(full), nullptr);
    }

    void twoRequestsForOneFileShareOneTextureOnConsecutiveFrames() {
        const std::string full = writePng("b.png");
        std::vector<Texture2D*> delivered;
        std::vector<unsigned> frames;
        // Notes the frame along with the texture, so the test can show on which frame each
        // callback ran.
        const auto record = [&](Texture2D* t) { delivered.push_back(t), frames.push_back(director->getTotalFrames()); };
        cache->addImageAsync("b.png", record);
        cache->addImageAsync("b.png", record);
        // Both results are ready before the first tick. The frame numbers below then depend on the
        // delivery step alone and not on how fast the loader thread is.
        waitForResults(2);
        deliverAll();
        ASSERT_EQ(delivered.size(), 2u);
        ASSERT_NE(delivered[0], nullptr);
        EXPECT_EQ(delivered[0], delivered[1]);
        // One result is delivered per frame, so the second callback comes exactly one frame later.
        // It gets the texture the first one made.
        EXPECT_EQ(frames[1], frames[0] + 1);
        EXPECT_EQ(cache->getPendingRequests(), 0);

        bool called = false;
        // A texture already in the cache is passed to the callback before addImageAsync returns.
        // No tick is needed and nothing becomes pending.
        cache->addImageAsync(full, [&](Texture2D* t) { called = t == delivered[0]; });
        EXPECT_TRUE(called);
        EXPECT_EQ(cache->getPendingRequests(), 0);

        // After the last delivery the step is off; a new request turns it on again.
        writePng("b2.png");
        cache->addImageAsync("b2.png", record);
        waitForResults(1);
        deliverAll();
        EXPECT_EQ(delivered.size(), 3u);
        EXPECT_NE(cache->getTextureForKey("b2.png"), nullptr);
    }

    void failedDecodesAndUnboundCallbacks() {
        writePng("c.png");
        writePng("d.png");
        writePng("e.png");
        std::ofstream((m_dir / "junk.png").string(), std::ios::binary).write("not an image at all", 19);
        int calls = 0;
        // Starts as an arbitrary non-null pointer that is never dereferenced. Finding null
        // afterwards proves that the callback ran and was given null, not that it was skipped.
        Texture2D* junk = reinterpret_cast<Texture2D*>(&calls);
        cache->addImageAsync("junk.png", [&](Texture2D* t) { junk = t; });
        waitForResults(1);
        deliverAll();
        EXPECT_EQ(junk, nullptr);
        EXPECT_EQ(cache->getPendingRequests(), 0);

        cache->addImageAsync("c.png", [&](Texture2D*) { ++calls; });
        waitForResults(1);
        // Unbinding after the decode but before the delivery drops only the callback. The request
        // is still completed and the texture ends up in the cache.
        cache->unbindImageAsync("c.png");
        deliverAll();
        EXPECT_EQ(calls, 0);
        EXPECT_NE(cache->getTextureForKey("c.png"), nullptr);

        cache->addImageAsync("d.png", [&](Texture2D*) { ++calls; });
        cache->addImageAsync("e.png", [&](Texture2D*) { ++calls; });
        waitForResults(2);
        // Does the same for all pending requests at once; they must still drain to zero without a
        // callback.
        cache->unbindAllImageAsync();
        deliverAll();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(cache->getPendingRequests(), 0);
    }

    void debugTexts() {
        // The sizes in the text follow from 64 * 32 pixels * 4 bytes = 8192 bytes, which is 8 KB,
        // and 8 / 1024 rounds to 0.01 MB. The reference count of 1 is the cache's own.
        writePng("d.png", 64, 32);
        Texture2D* texture = cache->addImage("d.png");
        ASSERT_NE(texture, nullptr);
        const std::string full = FileUtils::getInstance()->fullPathForFilename("d.png");
        EXPECT_EQ(cache->getCachedTextureInfo(),
                  "\"" + full + "\" rc=1 id=" + std::to_string(texture->getName()) +
                      " 64 x 32 @ 32 bpp => 8 KB\nTextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n");
    }

    void quitWorksThroughQueuedRequestsAndFreesUndeliveredResults() {
        for (int i = 0; i < 50; ++i) {
            writePng("q" + std::to_string(i) + ".png");
        }
        int calls = 0;
        for (int i = 0; i < 50; ++i) {
            cache->addImageAsync("q" + std::to_string(i) + ".png", [&](Texture2D*) { ++calls; });
        }
        // No tick has run yet, so none of the 50 requests has been delivered. Quitting must not
        // call the callbacks, and neither may the tick after it.
        cache->waitForQuit();
        EXPECT_EQ(calls, 0);
        tick();
        EXPECT_EQ(calls, 0);
    }
};

using TextureCacheTest = TextureCacheFixture<false>;
using TextureCacheGl = TextureCacheFixture<true>;

// The bodies live in the fixture template, so each case is registered twice and runs the same
// checks over the recording GL and over Mesa. A new case needs both registrations.
TEST_F(TextureCacheTest, LoadsByPathOnceUnderTheFullPath) {
    loadsByPathOnceUnderTheFullPath();
}
TEST_F(TextureCacheGl, LoadsByPathOnceUnderTheFullPath) {
    loadsByPathOnceUnderTheFullPath();
}

TEST_F(TextureCacheTest, TwoRequestsForOneFileShareOneTextureOnConsecutiveFrames) {
    twoRequestsForOneFileShareOneTextureOnConsecutiveFrames();
}
TEST_F(TextureCacheGl, TwoRequestsForOneFileShareOneTextureOnConsecutiveFrames) {
    twoRequestsForOneFileShareOneTextureOnConsecutiveFrames();
}

TEST_F(TextureCacheTest, FailedDecodesAndUnboundCallbacks) {
    failedDecodesAndUnboundCallbacks();
}
TEST_F(TextureCacheGl, FailedDecodesAndUnboundCallbacks) {
    failedDecodesAndUnboundCallbacks();
}

TEST_F(TextureCacheTest, DebugTexts) {
    debugTexts();
}
TEST_F(TextureCacheGl, DebugTexts) {
    debugTexts();
}

// The loader is already stopped when this test ends, so TearDown calls waitForQuit a second time
// and the cache has to accept that.
TEST_F(TextureCacheTest, QuitWorksThroughQueuedRequestsAndFreesUndeliveredResults) {
    quitWorksThroughQueuedRequestsAndFreesUndeliveredResults();
}
TEST_F(TextureCacheGl, QuitWorksThroughQueuedRequestsAndFreesUndeliveredResults) {
    quitWorksThroughQueuedRequestsAndFreesUndeliveredResults();
}

}  // namespace
}  // namespace lumo2d
