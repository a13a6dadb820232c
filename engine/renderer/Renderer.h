#pragma once
// The frame renderer. Nodes hand it render commands during the visit; once a frame render() orders
// them by global z-order (below 0, 0 in submission order, above 0), runs them, and draws runs of
// quads of one non-zero material in one call (the frame's first long run in two, a flush between),
// with the vertices moved to world coordinates on the CPU. A gathered quad command may draw before
// commands added ahead of it, next to an earlier command of its material, where nothing it passes
// lies under its quads (QuadCommandGather); any other command, a group change or the render ends
// the gathering. Commands are not copied or retained: each must stay alive and unchanged until the
// end of the next render. The quad and index arrays and both GL buffers are made once at full
// size. Main thread only.

#include "engine/base/Mat4.h"
#include "engine/base/Size.h"
#include "engine/base/V3F_C4B_T2F_Quad.h"
#include "engine/renderer/QuadCommandGather.h"
#include "engine/renderer/RenderQueue.h"
#include "platform/gl/GLFunctions.h"

#include <cstdint>
#include <vector>

namespace lumo2d {

class GroupCommandManager;
class MeshCommand;
class QuadCommand;
class RenderCommand;

class Renderer {
public:
    static constexpr int VBO_SIZE = 65536 / 6;  // quads in one batch
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6;
    static constexpr int BATCH_QUADCOMMAND_RESEVER_SIZE = 64;
    // The first run of a frame longer than this is drawn in two calls, a flush between: a rasterizer
    // on the CPU starts on its first quads while the rest are set up, instead of after all of them.
    static constexpr int kEarlyFlushQuads = 256;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Fills the indices and makes the GL buffers; until then render draws nothing.
    void initGLView();
    bool isGLViewAssigned() const { return m_glViewAssigned; }

    void addCommand(RenderCommand* command);
    // Adds a quad command whose place may move earlier, as the class comment says.
    void gatherQuadCommand(QuadCommand* command);
    // The same where the caller knows the box of the command's quads before the model-view matrix.
    void gatherQuadCommand(QuadCommand* command, const Vec3& low, const Vec3& high);
    void pushGroup(int renderQueueID);
    // Queue 0 is never popped.
    void popGroup();
    int createRenderQueue();

    void render();
    void clean();
    // Whether a box of `size` under `transform` overlaps the window.
    bool checkVisibility(const Mat4& transform, const Size& size) const;

    // The frame's depth clear waits for the first draw that tests depth: most frames test none, and
    // a software rasterizer clears the depth of a packed depth-stencil buffer slowly. With the test
    // off no draw reads or writes depth, so the picture is the same.
    void holdDepthClear() { m_depthClearHeld = true; }

    int64_t getDrawnBatches() const { return m_drawnBatches; }
    int64_t getDrawnVertices() const { return m_drawnVertices; }
    void addDrawnBatches(int64_t number) { m_drawnBatches += number; }
    void addDrawnVertices(int64_t number) { m_drawnVertices += number; }

    GroupCommandManager* getGroupCommandManager() const { return m_groupCommandManager; }
    const GLushort* indices() const { return m_indices; }

private:
    // Some of one command's quads, in the quad array in list order.
    struct BatchedQuads {
        QuadCommand* command;
        int quadCount;
    };

    void setupIndices();
    void setupBuffers();
    void setupVBOAndVAO();
    void setupVBO();
    RenderQueue& currentQueue() { return m_renderGroups[static_cast<size_t>(m_commandGroupStack.back())]; }
    // Queues the gathered commands in their new order.
    void releaseGathered();
    void visitRenderQueue(const RenderQueue& queue);
    void processQuadCommand(QuadCommand* command);
    // Copies `count` quads of the command from `first` into the batch, in world coordinates.
    void batchQuads(QuadCommand* command, int64_t first, int count);
    void processMeshCommand(MeshCommand* command);
    // Clears the depth held back, if any: the whole view, before the first mesh that tests depth.
    void clearHeldDepth();
    void drawBatchedQuads();
    void flush();
    void flushMeshBatch();

    std::vector<int> m_commandGroupStack;
    std::vector<RenderQueue> m_renderGroups;
    QuadCommandGather m_gathered;  // for the current queue
    uint32_t m_lastMaterialID = 0;
    MeshCommand* m_lastBatchedMeshCommand = nullptr;
    std::vector<BatchedQuads> m_batchedQuadCommands;
    V3F_C4B_T2F_Quad m_quads[VBO_SIZE];
    GLushort m_indices[INDEX_VBO_SIZE];
    GLuint m_quadVAO = 0;
    GLuint m_buffersVBO[2] = {0, 0};  // vertices, indices
    int m_numberQuads = 0;
    bool m_glViewAssigned = false;
    bool m_depthClearHeld = false;  // until the first mesh of the frame that tests depth
    bool m_flushedEarly = false;    // this frame, after the lead of its first long run
    int64_t m_drawnBatches = 0;
    int64_t m_drawnVertices = 0;
    GroupCommandManager* m_groupCommandManager;
};

}  // namespace lumo2d
