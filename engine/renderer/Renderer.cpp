/*
 * Collects a frame's commands into render queues and turns them into GL draw calls. Quad commands
 * may first be held for regrouping, and each change of queue or plain command releases them to the
 * current queue. render sorts the queues and walks queue 0, descending into others where a group
 * command names them. Quads are copied into one shared array and drawn per material, while meshes
 * share set-up between neighbours; one kind is finished before the other starts, which keeps the
 * drawing order. initGLView must run before anything is drawn.
 */
#include "engine/renderer/Renderer.h"

#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/QuadVertexAttribs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumo2d {

namespace {

const void* offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace

Renderer::Renderer() : m_groupCommandManager(new GroupCommandManager()) {
    // Queue 0 is the default one: it sits at the bottom of the stack, and render starts from it.
    m_commandGroupStack.push_back(0);
    m_renderGroups.emplace_back();
    m_batchedQuadCommands.reserve(BATCH_QUADCOMMAND_RESEVER_SIZE);
}

Renderer::~Renderer() {
    m_renderGroups.clear();
    m_groupCommandManager->release();
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glDeleteBuffers(2, m_buffersVBO);
    if (m_quadVAO != 0) {
        gl.glDeleteVertexArraysOES(1, &m_quadVAO);
        GL::bindVAO(0);
    }
}

// The indices are filled first because setupBuffers uploads them. Until this has run, render
// discards each frame's commands without drawing.
void Renderer::initGLView() {
    setupIndices();
    setupBuffers();
    m_glViewAssigned = true;
}

void Renderer::setupIndices() {
    fillQuadIndices(m_indices, VBO_SIZE);
}

void Renderer::setupBuffers() {
    if (Configuration::getInstance()->supportsShareableVAO()) {
        setupVBOAndVAO();
    } else {
        plat::gl::api().glGenBuffers(2, m_buffersVBO);
        setupVBO();
    }
}

void Renderer::setupVBOAndVAO() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    gl.glGenVertexArraysOES(1, &m_quadVAO);
    GL::bindVAO(m_quadVAO);
    gl.glGenBuffers(2, m_buffersVBO);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(m_quads), m_quads, GL_DYNAMIC_DRAW);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    gl.glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    // The pointers refer to the quad buffer bound above and are recorded in the bound vertex
    // array, as is the index buffer bound next.
    setQuadVertexAttribPointers();
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(m_indices), m_indices, GL_STATIC_DRAW);
    // Unbound before the index buffer, whose binding would otherwise be dropped from the array.
    GL::bindVAO(0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Leaves the attributes alone: without a vertex array to record them, drawBatchedQuads sets them
// for every batch.
void Renderer::setupVBO() {
    const plat::gl::GLFunctions& gl = plat::gl::api();
    GL::bindVAO(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(m_quads), m_quads, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(m_indices), m_indices, GL_STATIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::addCommand(RenderCommand* command) {
    // Held quads were submitted earlier, so they enter the queue before this command.
    releaseGathered();
    currentQueue().push_back(command);
}

void Renderer::gatherQuadCommand(QuadCommand* command) {
    if (!m_gathered.add(command)) {
        // Going through addCommand releases the held commands first, so a refused one does not
        // overtake them.
        addCommand(command);
    }
}

void Renderer::gatherQuadCommand(QuadCommand* command, const Vec3& low, const Vec3& high) {
    if (!m_gathered.add(command, low, high)) {
        addCommand(command);
    }
}

void Renderer::releaseGathered() {
    if (!m_gathered.empty()) {
        m_gathered.release(currentQueue());
    }
}

void Renderer::pushGroup(int renderQueueID) {
    // The held commands belong to the queue on top now, so they leave before the stack changes;
    // popGroup does the same.
    releaseGathered();
    m_commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup() {
    if (m_commandGroupStack.size() <= 1) {
        log("Renderer::popGroup: the default render queue stays on the stack");
        return;
    }
    releaseGathered();
    m_commandGroupStack.pop_back();
}

int Renderer::createRenderQueue() {
    m_renderGroups.emplace_back();
    return static_cast<int>(m_renderGroups.size()) - 1;
}

// Sorts every queue before walking, since a group command can lead to any of them. A queue that no
// visited group names is not drawn, yet clean empties it.
void Renderer::render() {
    releaseGathered();
    if (m_glViewAssigned) {
        m_drawnBatches = 0;
        m_drawnVertices = 0;
        m_flushedEarly = false;
        for (RenderQueue& queue : m_renderGroups) {
            queue.sort();
        }
        visitRenderQueue(m_renderGroups[0]);
        flush();
    }
    // Runs without a view as well, so command pointers do not pile up from frame to frame.
    clean();
}

void Renderer::visitRenderQueue(const RenderQueue& queue) {
    const size_t size = queue.size();
    for (size_t index = 0; index < size; ++index) {
        RenderCommand* command = queue[index];
        switch (command->getType()) {
            case RenderCommand::Type::QUAD_COMMAND:
                // Closes only the mesh run; quads already batched stay pending so that this
                // command can join them.
                flushMeshBatch();
                processQuadCommand(static_cast<QuadCommand*>(command));
                break;
            case RenderCommand::Type::CUSTOM_COMMAND:
                // Custom and batch commands run drawing code of their own, so everything submitted
                // earlier has to reach GL first.
                flush();
                static_cast<CustomCommand*>(command)->execute();
                break;
            case RenderCommand::Type::BATCH_COMMAND:
                flush();
                static_cast<BatchCommand*>(command)->execute();
                break;
            case RenderCommand::Type::GROUP_COMMAND: {
                flush();
                const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
                // An id outside the existing queues is skipped.
                if (id >= 0 && static_cast<size_t>(id) < m_renderGroups.size()) {
                    visitRenderQueue(m_renderGroups[static_cast<size_t>(id)]);
                }
                break;
            }
            case RenderCommand::Type::MESH_COMMAND:
                processMeshCommand(static_cast<MeshCommand*>(command));
                break;
            default:
                break;
        }
    }
}

void Renderer::processQuadCommand(QuadCommand* command) {
    const int64_t count = command->getQuadCount();
    if (count <= 0) {
        return;
    }
    if (count <= VBO_SIZE) {
        // A command that would fit an empty batch is not split: the pending quads are drawn to
        // make room.
        if (m_numberQuads + count > VBO_SIZE) {
            drawBatchedQuads();
        }
        batchQuads(command, 0, static_cast<int>(count));
        return;
    }
    // More than one batch holds: fill the batch, draw it whenever it is full, go on with the rest.
    for (int64_t first = 0; first < count;) {
        // Drawing a full batch first leaves room for at least one quad, so each pass advances.
        // From an empty batch, 2 * VBO_SIZE + 10 quads cause two draws here and leave 10 pending.
        if (m_numberQuads == VBO_SIZE) {
            drawBatchedQuads();
        }
        const int taken = static_cast<int>(std::min<int64_t>(count - first, VBO_SIZE - m_numberQuads));
        batchQuads(command, first, taken);
        first += taken;
    }
}

// The caller has made sure that count quads fit behind m_numberQuads. A split command gets one
// record for each piece, so the records' counts add up to m_numberQuads.
void Renderer::batchQuads(QuadCommand* command, int64_t first, int count) {
    m_batchedQuadCommands.push_back({command, count});
    V3F_C4B_T2F_Quad* quads = &m_quads[m_numberQuads];
    std::memcpy(quads, command->getQuads() + first, sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(count));
    const Mat4& modelView = command->getModelView();
    for (int i = 0; i < count; ++i) {
        // Only the copy is transformed; the owner's quads stay in local space. World positions let
        // commands with different matrices share a draw call.
        modelView.transformPoint(&quads[i].tl.vertices);
        modelView.transformPoint(&quads[i].bl.vertices);
        modelView.transformPoint(&quads[i].tr.vertices);
        modelView.transformPoint(&quads[i].br.vertices);
    }
    m_numberQuads += count;
}

void Renderer::processMeshCommand(MeshCommand* command) {
    drawBatchedQuads();
    // The mesh binds its own texture, blend and program, so the next quads must set their material
    // again even if it is the one used last.
    m_lastMaterialID = 0;
    if (m_lastBatchedMeshCommand != nullptr && m_lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
        return;
    }
    // The old run's tear-down comes before the new set-up; the other way round it would switch off
    // culling or depth testing just enabled.
    flushMeshBatch();
    if (command->isDepthTestEnabled()) {
        clearHeldDepth();
    }
    command->preBatchDraw();
    command->batchDraw();
    // Later meshes of the run do not replace this pointer, so postBatchDraw reaches the command
    // that did the set-up.
    m_lastBatchedMeshCommand = command;
}

void Renderer::drawBatchedQuads() {
    if (m_numberQuads <= 0 || m_batchedQuadCommands.empty()) {
        return;
    }
    const plat::gl::GLFunctions& gl = plat::gl::api();
    const auto bytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(m_numberQuads));
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_buffersVBO[0]);
    if (Configuration::getInstance()->supportsShareableVAO()) {
        // Passing null gives the buffer fresh storage, so the driver need not wait for draws still
        // reading the old contents.
        gl.glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        if (void* mapped = gl.glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
            std::memcpy(mapped, m_quads, static_cast<size_t>(bytes));
        }
        gl.glUnmapBufferOES(GL_ARRAY_BUFFER);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        // The vertex array already holds the attribute and index bindings, so the array buffer can
        // be unbound before drawing.
        GL::bindVAO(m_quadVAO);
    } else {
        gl.glBufferData(GL_ARRAY_BUFFER, bytes, m_quads, GL_DYNAMIC_DRAW);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setQuadVertexAttribPointers();
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffersVBO[1]);
    }

    int start = 0;
    int run = 0;
    // Starts from the previous batch's material, so a material that continues across a full batch
    // is not applied twice.
    uint32_t previous = m_lastMaterialID;
    auto drawQuads = [&](int first, int count) {
        // The offset is in bytes: quad 10 starts at index 60, which is byte 120.
        gl.glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT, offset(sizeof(GLushort) * 6 * first));
        ++m_drawnBatches;
    };
    auto issueRun = [&] {
        int lead = 0;
        // The first run of the frame longer than kEarlyFlushQuads is split, and glFlush submits
        // its lead so the GPU can start while the rest is prepared. The strict comparison leaves
        // at least one quad for the second call, and the split counts as two drawn batches.
        if (!m_flushedEarly && run > kEarlyFlushQuads) {
            lead = kEarlyFlushQuads;
            drawQuads(start, lead);
            gl.glFlush();
            m_flushedEarly = true;
        }
        drawQuads(start + lead, run - lead);
        m_drawnVertices += run * 6;
        start += run;
        run = 0;
    };
    for (const BatchedQuads& batched : m_batchedQuadCommands) {
        const uint32_t material = batched.command->getMaterialID();
        // Id 0 starts a new run even after another 0. Commands with ids 7, 7, 0, 0, 7 make four
        // runs.
        if (material != previous || material == 0) {
            if (run > 0) {
                // Pending quads are drawn before useMaterial changes the state they depend on.
                issueRun();
            }
            batched.command->useMaterial();
            m_lastMaterialID = previous = material;
        }
        run += batched.quadCount;
    }
    // No material change follows the last run, so it is issued here.
    if (run > 0) {
        issueRun();
    }

    if (Configuration::getInstance()->supportsShareableVAO()) {
        GL::bindVAO(0);
    } else {
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // Empties the batch but keeps m_lastMaterialID, which the next batch compares against; callers
    // that disturb GL state reset it themselves.
    m_batchedQuadCommands.clear();
    m_numberQuads = 0;
}

void Renderer::flushMeshBatch() {
    if (m_lastBatchedMeshCommand != nullptr) {
        m_lastBatchedMeshCommand->postBatchDraw();
        // Cleared so the tear-down runs once per set-up.
        m_lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::flush() {
    drawBatchedQuads();
    m_lastMaterialID = 0;
    flushMeshBatch();
}

// Drops every command pointer, as the commands need not outlive the frame. Mesh state is not
// undone here; render has already done so through flush.
void Renderer::clean() {
    m_gathered.clear();
    for (RenderQueue& queue : m_renderGroups) {
        queue.clear();
    }
    m_batchedQuadCommands.clear();
    m_numberQuads = 0;
    m_lastMaterialID = 0;
    m_lastBatchedMeshCommand = nullptr;
}

void Renderer::clearHeldDepth() {
    if (m_depthClearHeld) {
        // Lowered before clearing, so later depth-tested meshes do not wipe the depth that earlier
        // ones wrote.
        m_depthClearHeld = false;
        // The whole view, as the frame's own clear would have been, even inside a clipped node.
        const plat::gl::GLFunctions& gl = plat::gl::api();
        const bool scissored = gl.glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        if (scissored) {
            gl.glDisable(GL_SCISSOR_TEST);
        }
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        if (scissored) {
            gl.glEnable(GL_SCISSOR_TEST);
        }
    }
}

// Tests the node's upright bounding box against the view by comparing centre distance with summed
// half sizes. In an 800 x 600 view, an unscaled 100-wide node at x = -100 has its centre 450 from
// the middle; 450 - 50 is not below 400, so touching the edge counts as outside.
bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const {
    const Size screenHalf = Director::getInstance()->getWinSize() * 0.5f;
    const float hSizeX = size.width * 0.5f;
    const float hSizeY = size.height * 0.5f;
    Vec4 v4world;
    transform.transformVector(Vec4(hSizeX, hSizeY, 0, 1), &v4world);
    const float cx = v4world.x - screenHalf.width;
    const float cy = v4world.y - screenHalf.height;
    const float* m = transform.m;
    // The two sums are the box's half diagonals along x, and the larger is the half width after
    // rotation, scale or skew; the next line does the same for y.
    const float wshw = std::max(std::fabs(hSizeX * m[0] + hSizeY * m[4]), std::fabs(hSizeX * m[0] - hSizeY * m[4]));
    const float wshh = std::max(std::fabs(hSizeX * m[1] + hSizeY * m[5]), std::fabs(hSizeX * m[1] - hSizeY * m[5]));
    return std::fabs(cx) - wshw < screenHalf.width && std::fabs(cy) - wshh < screenHalf.height;
}

}  // namespace lumo2d
