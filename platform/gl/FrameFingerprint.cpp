/*
 * Stands between drawing code and a GL table by means of two wrapper tables built from the same
 * list of functions: one follows changes and passes calls on, the other also feeds the hash and
 * leaves out the calls that write pixels. The constructor reads the current bindings from GL, so a
 * context must be current, and then puts the following table in place; dryRun() swaps in the
 * hashing one for the length of a callback. Changes seen between runs are kept as generations,
 * which later draws mix in for the program, textures and buffers they depend on.
 */
#include "platform/gl/FrameFingerprint.h"

#include "platform/core/Assert.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace plat::gl {

namespace {

// GL entry points carry no user pointer, so the wrappers find their fingerprint here. They use it
// without a null check: the wrapping tables may be called only while a fingerprint lives on the
// thread.
thread_local FrameFingerprint* t_print = nullptr;

// FNV-1a over the name. Being constexpr, it can serve as a template argument, so each recorded
// function has its id built in; "a" gives 0xE40C292C.
constexpr uint32_t nameId(const char* name) {
    uint32_t hash = 2166136261u;
    while (*name != '\0') {
        hash = (hash ^ static_cast<uint8_t>(*name++)) * 16777619u;
    }
    return hash;
}

// A pointer is mixed as its address, not as what it points to. Functions whose pointed-to data
// matters need a wrapper of their own that mixes the contents.
template <typename T>
void mixArgument(T value) {
    if constexpr (std::is_pointer_v<T>) {
        t_print->mixValue(reinterpret_cast<uintptr_t>(value));
    } else {
        t_print->mixValue(value);
    }
}

template <typename F>
struct Entry;

// Takes a GL function pointer type apart into result and parameters, so that a wrapper with
// exactly the same signature can be generated for each table member and stored in its place.
template <typename R, typename... Args>
struct Entry<R (*)(Args...)> {
    template <auto Member>
    static R GL_APIENTRY forward(Args... args) {
        return (t_print->table().*Member)(args...);
    }
    template <uint32_t Id>
    static void record(Args... args) {
        // The id goes first so that different functions called with equal arguments, such as
        // glEnable and glDisable of one capability, hash differently.
        t_print->mixValue(Id);
        (mixArgument(args), ...);
    }
    template <auto Member, uint32_t Id>
    static R GL_APIENTRY recorded(Args... args) {
        // Recorded before the call is passed on, so the hash follows the order in which the
        // drawing code made its calls.
        record<Id>(args...);
        return forward<Member>(args...);
    }
};

// The calls both tables follow: bindings and the changes of the objects they bind. Dry, each is
// recorded too.
template <bool Dry>
struct Followed {
    template <typename F, uint32_t Id, typename... Args>
    static void record(Args... args) {
        // For the watching table this leaves an empty function, so one set of wrappers serves both
        // tables and the hash is fed only in a dry run.
        if constexpr (Dry) {
            Entry<F>::template record<Id>(args...);
        }
    }
    static void GL_APIENTRY activeTexture(GLenum unit) {
        record<PFNGLACTIVETEXTUREPROC, nameId("glActiveTexture")>(unit);
        t_print->activeTexture(unit);
        t_print->table().glActiveTexture(unit);
    }
    static void GL_APIENTRY bindTexture(GLenum target, GLuint texture) {
        record<PFNGLBINDTEXTUREPROC, nameId("glBindTexture")>(target, texture);
        t_print->bindTexture(target, texture);
        t_print->table().glBindTexture(target, texture);
    }
    static void GL_APIENTRY texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                       GLint border, GLenum format, GLenum type, const void* pixels) {
        // Not recorded as a call, even dry: the same pixels may arrive from another address each
        // frame. The upload reaches the hash through the texture's generation, at the next draw
        // that finds the texture bound.
        t_print->texturePixels(target, level, 0, 0, width, height, format, type, pixels, true);
        t_print->table().glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    }
    static void GL_APIENTRY texSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                          GLenum format, GLenum type, const void* pixels) {
        t_print->texturePixels(target, level, x, y, width, height, format, type, pixels, false);
        t_print->table().glTexSubImage2D(target, level, x, y, width, height, format, type, pixels);
    }
    // Pixels from the read framebuffer: a dry run leaves them out.
    static void GL_APIENTRY copyTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLint readX, GLint readY,
                                              GLsizei width, GLsizei height) {
        record<PFNGLCOPYTEXSUBIMAGE2DPROC, nameId("glCopyTexSubImage2D")>(target, level, x, y, readX, readY, width,
                                                                          height);
        // The copied pixels are unknown here, so the texture takes a fresh generation from the
        // clock. Draws with it bound afterwards therefore hash differently in every dry run.
        t_print->textureChanged(target);
        if constexpr (!Dry) {
            t_print->table().glCopyTexSubImage2D(target, level, x, y, readX, readY, width, height);
        }
    }
    static void GL_APIENTRY compressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                                 GLsizei height, GLint border, GLsizei size, const void* data) {
        t_print->textureChanged(target);
        t_print->table().glCompressedTexImage2D(target, level, internalFormat, width, height, border, size, data);
    }
    static void GL_APIENTRY texParameteri(GLenum target, GLenum name, GLint value) {
        // Filtering and wrapping change the picture as pixels do, so they count as a change of the
        // texture. The value is not compared: setting the same one again also gives a new
        // generation.
        t_print->textureChanged(target);
        t_print->table().glTexParameteri(target, name, value);
    }
    static void GL_APIENTRY texParameterf(GLenum target, GLenum name, GLfloat value) {
        t_print->textureChanged(target);
        t_print->table().glTexParameterf(target, name, value);
    }
    static void GL_APIENTRY generateMipmap(GLenum target) {
        t_print->textureChanged(target);
        t_print->table().glGenerateMipmap(target);
    }
    static void GL_APIENTRY pixelStorei(GLenum name, GLint value) {
        record<PFNGLPIXELSTOREIPROC, nameId("glPixelStorei")>(name, value);
        // Only this setting is followed, because imageBytes() needs it to find how far an upload
        // reads in client memory.
        if (name == GL_UNPACK_ALIGNMENT) {
            t_print->unpackAlignment(value);
        }
        t_print->table().glPixelStorei(name, value);
    }
    static void GL_APIENTRY deleteTextures(GLsizei count, const GLuint* textures) {
        t_print->texturesDeleted(count, textures);
        t_print->table().glDeleteTextures(count, textures);
    }
    static void GL_APIENTRY bindBuffer(GLenum target, GLuint buffer) {
        record<PFNGLBINDBUFFERPROC, nameId("glBindBuffer")>(target, buffer);
        t_print->bindBuffer(target, buffer);
        t_print->table().glBindBuffer(target, buffer);
    }
    static void GL_APIENTRY bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        t_print->bufferChanged(target);
        t_print->table().glBufferData(target, size, data, usage);
    }
    static void GL_APIENTRY bufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
        t_print->bufferChanged(target);
        t_print->table().glBufferSubData(target, offset, size, data);
    }
    static void* GL_APIENTRY mapBuffer(GLenum target, GLenum access) {
        // Writes through the mapped pointer make no GL call, so mapping and unmapping each count
        // as a change of the buffer.
        t_print->bufferChanged(target);
        return t_print->table().glMapBufferOES(target, access);
    }
    static GLboolean GL_APIENTRY unmapBuffer(GLenum target) {
        t_print->bufferChanged(target);
        return t_print->table().glUnmapBufferOES(target);
    }
    static void GL_APIENTRY deleteBuffers(GLsizei count, const GLuint* buffers) {
        t_print->buffersDeleted(count, buffers);
        t_print->table().glDeleteBuffers(count, buffers);
    }
    static void GL_APIENTRY useProgram(GLuint program) {
        record<PFNGLUSEPROGRAMPROC, nameId("glUseProgram")>(program);
        t_print->useProgram(program);
        t_print->table().glUseProgram(program);
    }
    static void GL_APIENTRY linkProgram(GLuint program) {
        // A new link can change what every later draw with this program does, while its name stays
        // the same; the generation tells the two apart.
        t_print->programChanged(program);
        t_print->table().glLinkProgram(program);
    }
    static void GL_APIENTRY deleteProgram(GLuint program) {
        t_print->programChanged(program);
        t_print->table().glDeleteProgram(program);
    }
    static void GL_APIENTRY bindVertexArray(GLuint array) {
        record<PFNGLBINDVERTEXARRAYOESPROC, nameId("glBindVertexArrayOES")>(array);
        t_print->bindVertexArray(array);
        t_print->table().glBindVertexArrayOES(array);
    }
    static void GL_APIENTRY vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                GLsizei stride, const void* pointer) {
        record<PFNGLVERTEXATTRIBPOINTERPROC, nameId("glVertexAttribPointer")>(index, size, type, normalized, stride,
                                                                              pointer);
        t_print->vertexAttribPointer(index, size, type, stride, pointer);
        t_print->table().glVertexAttribPointer(index, size, type, normalized, stride, pointer);
    }
    static void GL_APIENTRY enableVertexAttribArray(GLuint index) {
        record<PFNGLENABLEVERTEXATTRIBARRAYPROC, nameId("glEnableVertexAttribArray")>(index);
        t_print->enableVertexAttrib(index, true);
        t_print->table().glEnableVertexAttribArray(index);
    }
    static void GL_APIENTRY disableVertexAttribArray(GLuint index) {
        record<PFNGLDISABLEVERTEXATTRIBARRAYPROC, nameId("glDisableVertexAttribArray")>(index);
        t_print->enableVertexAttrib(index, false);
        t_print->table().glDisableVertexAttribArray(index);
    }

    // Overwrites the generic entries with the following ones, so it has to run after the whole
    // table has been filled, or the generic wrappers would replace these.
    static void install(GLFunctions& t) {
        t.glActiveTexture = &activeTexture;
        t.glBindTexture = &bindTexture;
        t.glTexImage2D = &texImage2D;
        t.glTexSubImage2D = &texSubImage2D;
        t.glCompressedTexImage2D = &compressedTexImage2D;
        t.glCopyTexSubImage2D = &copyTexSubImage2D;
        t.glTexParameteri = &texParameteri;
        t.glTexParameterf = &texParameterf;
        t.glGenerateMipmap = &generateMipmap;
        t.glDeleteTextures = &deleteTextures;
        t.glPixelStorei = &pixelStorei;
        t.glBindBuffer = &bindBuffer;
        t.glBufferData = &bufferData;
        t.glBufferSubData = &bufferSubData;
        t.glMapBufferOES = &mapBuffer;
        t.glUnmapBufferOES = &unmapBuffer;
        t.glDeleteBuffers = &deleteBuffers;
        t.glUseProgram = &useProgram;
        t.glLinkProgram = &linkProgram;
        t.glDeleteProgram = &deleteProgram;
        t.glBindVertexArrayOES = &bindVertexArray;
        t.glVertexAttribPointer = &vertexAttribPointer;
        t.glEnableVertexAttribArray = &enableVertexAttribArray;
        t.glDisableVertexAttribArray = &disableVertexAttribArray;
    }
};

// The calls that write pixels, left out of a dry run.
void GL_APIENTRY dryClear(GLbitfield mask) {
    Entry<PFNGLCLEARPROC>::record<nameId("glClear")>(mask);
}

// Leaves no trace in the hash either: a flush alone does not change the picture.
void GL_APIENTRY dryFlush() {}

void GL_APIENTRY dryDrawArrays(GLenum mode, GLint first, GLsizei count) {
    Entry<PFNGLDRAWARRAYSPROC>::record<nameId("glDrawArrays")>(mode, first, count);
    // The recorded arguments name only a range; this adds the vertex data and objects behind it.
    t_print->mixDrawArrays(first, count);
}

void GL_APIENTRY dryDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    Entry<PFNGLDRAWELEMENTSPROC>::record<nameId("glDrawElements")>(mode, count, type, indices);
    t_print->mixDrawElements(count, type, indices);
}

void GL_APIENTRY dryUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    // Null stands in for the address, since the same values may lie elsewhere in the next frame.
    // The values themselves are mixed below, 16 bytes for each vector: a count of 2 mixes 32
    // bytes.
    Entry<PFNGLUNIFORM4FVPROC>::record<nameId("glUniform4fv")>(location, count, nullptr);
    if (value != nullptr && count > 0) {
        t_print->mix(value, sizeof(GLfloat) * 4 * static_cast<size_t>(count));
    }
    // Uniforms write no pixels, so they still go to GL and the program ends up holding the values
    // the code has set.
    t_print->table().glUniform4fv(location, count, value);
}

void GL_APIENTRY dryUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
    Entry<PFNGLUNIFORMMATRIX4FVPROC>::record<nameId("glUniformMatrix4fv")>(location, count, transpose, nullptr);
    if (value != nullptr && count > 0) {
        // Sixteen floats for each matrix, so a count of 3 mixes 192 bytes.
        t_print->mix(value, sizeof(GLfloat) * 16 * static_cast<size_t>(count));
    }
    t_print->table().glUniformMatrix4fv(location, count, transpose, value);
}

// How many values a state query writes, for the names that write more than one.
size_t valueCount(GLenum name) {
    // dryGet() reads this many values back from the caller's array. A number above what GL writes
    // for a name would read past an array sized for the real answer.
    switch (name) {
        case GL_VIEWPORT:
        case GL_SCISSOR_BOX:
        case GL_COLOR_CLEAR_VALUE:
        case GL_BLEND_COLOR:
        case GL_COLOR_WRITEMASK:
            return 4;
        case GL_DEPTH_RANGE:
        case GL_ALIASED_LINE_WIDTH_RANGE:
        case GL_ALIASED_POINT_SIZE_RANGE:
        case GL_MAX_VIEWPORT_DIMS:
            return 2;
        default:
            return 1;
    }
}

// A query's answer is part of the run: what the code does next may depend on it.
template <typename T, auto Member>
void GL_APIENTRY dryGet(GLenum name, T* data) {
    (t_print->table().*Member)(name, data);
    // The query has been answered by now, so the answer can be mixed along with the name. The
    // address of the caller's array is left out, as it has no bearing on the picture.
    t_print->mixValue(name);
    if (data != nullptr) {
        t_print->mix(data, sizeof(T) * valueCount(name));
    }
}

GLboolean GL_APIENTRY dryIsEnabled(GLenum capability) {
    const GLboolean enabled = t_print->table().glIsEnabled(capability);
    t_print->mixValue(capability);
    t_print->mixValue(enabled);
    return enabled;
}

const GLFunctions& watching() {
    // Built once, on first use, and shared by all threads; what belongs to one thread is reached
    // through t_print.
    static const GLFunctions table = [] {
        GLFunctions t{};
#define LUMORA_GL_FORWARD(type, name) t.name = &Entry<type>::forward<&GLFunctions::name>;
        LUMORA_GL_FUNCTIONS(LUMORA_GL_FORWARD)
#undef LUMORA_GL_FORWARD
        Followed<false>::install(t);
        return t;
    }();
    return table;
}

// Filled in three layers, each overwriting the one before: every function recorded and passed on,
// then the followed ones, then those that need special care. A function added to the list is thus
// passed on in a dry run by default; one that writes pixels needs an override in the last layer.
const GLFunctions& dry() {
    static const GLFunctions table = [] {
        GLFunctions t{};
#define LUMORA_GL_RECORDED(type, name) t.name = &Entry<type>::recorded<&GLFunctions::name, nameId(#name)>;
        LUMORA_GL_FUNCTIONS(LUMORA_GL_RECORDED)
#undef LUMORA_GL_RECORDED
        Followed<true>::install(t);
        t.glClear = &dryClear;
        t.glFlush = &dryFlush;
        t.glDrawArrays = &dryDrawArrays;
        t.glDrawElements = &dryDrawElements;
        t.glUniform4fv = &dryUniform4fv;
        t.glUniformMatrix4fv = &dryUniformMatrix4fv;
        t.glGetIntegerv = &dryGet<GLint, &GLFunctions::glGetIntegerv>;
        t.glGetFloatv = &dryGet<GLfloat, &GLFunctions::glGetFloatv>;
        t.glGetBooleanv = &dryGet<GLboolean, &GLFunctions::glGetBooleanv>;
        t.glIsEnabled = &dryIsEnabled;
        return t;
    }();
    return table;
}

size_t typeSize(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT_OES:
            return 2;
        // Covers floats and 32-bit integers, and so also GL_UNSIGNED_INT indices.
        default:
            return 4;
    }
}

// The bytes of an image the way GL reads them, or 0 for a layout not followed.
size_t imageBytes(GLsizei width, GLsizei height, GLenum format, GLenum type, GLint alignment) {
    size_t pixel = 0;
    // Packed types hold a whole pixel in two bytes, whatever the format.
    if (type == GL_UNSIGNED_SHORT_4_4_4_4 || type == GL_UNSIGNED_SHORT_5_5_5_1 || type == GL_UNSIGNED_SHORT_5_6_5) {
        pixel = 2;
    } else if (type == GL_UNSIGNED_BYTE) {
        switch (format) {
            case GL_RGBA:
                pixel = 4;
                break;
            case GL_RGB:
                pixel = 3;
                break;
            case GL_LUMINANCE_ALPHA:
                pixel = 2;
                break;
            case GL_LUMINANCE:
            case GL_ALPHA:
                pixel = 1;
                break;
            default:
                break;
        }
    }
    // A caller that gets 0 must not read the pixels; texturePixels() then falls back to a
    // generation from the clock.
    if (pixel == 0 || width <= 0 || height <= 0 || alignment <= 0) {
        return 0;
    }
    const size_t row = pixel * static_cast<size_t>(width);
    // Rows start at multiples of the alignment, but the last one is not padded, so the count never
    // runs past what GL reads. RGB bytes, 3 by 2 with alignment 4: a row is 9 bytes, the step 12,
    // the image 12 + 9 = 21.
    const size_t step =
        (row + static_cast<size_t>(alignment) - 1) / static_cast<size_t>(alignment) * static_cast<size_t>(alignment);
    return step * static_cast<size_t>(height - 1) + row;
}

uint64_t generation(const std::unordered_map<GLuint, uint64_t>& generations, GLuint object) {
    const auto it = generations.find(object);
    // Zero means no change seen since the fingerprint was made; the clock is raised before use, so
    // its values start at 1.
    return it != generations.end() ? it->second : 0;
}

}  // namespace

FrameFingerprint::FrameFingerprint(const GLFunctions& table) : m_table(table) {
    ZK_ASSERT(t_print == nullptr, "one frame fingerprint per thread");
    GLint value = 0;
    m_table.glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    const GLenum active = static_cast<GLenum>(value);
    for (GLuint unit = 0; unit < kTrackedUnits; ++unit) {
        // GL answers texture binding queries for the active unit only, so each followed unit is
        // made active in turn. These calls go straight to the wrapped table, and the unit that was
        // active is put back afterwards.
        m_table.glActiveTexture(GL_TEXTURE0 + unit);
        value = 0;
        m_table.glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
        m_bound[unit][0] = static_cast<GLuint>(value);
        value = 0;
        m_table.glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &value);
        m_bound[unit][1] = static_cast<GLuint>(value);
    }
    m_table.glActiveTexture(active);
    m_activeUnit = active - GL_TEXTURE0;
    const auto read = [this](GLenum name) {
        GLint answer = 0;
        m_table.glGetIntegerv(name, &answer);
        return static_cast<GLuint>(answer);
    };
    m_program = read(GL_CURRENT_PROGRAM);
    m_arrayBuffer = read(GL_ARRAY_BUFFER_BINDING);
    m_elementBuffer = read(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    m_vertexArray = read(GL_VERTEX_ARRAY_BINDING_OES);
    // Set before the wrapping table goes in, as the wrappers depend on it.
    t_print = this;
    watch(&m_table, &watching());
}

FrameFingerprint* FrameFingerprint::onThisThread() {
    return t_print;
}

FrameFingerprint::~FrameFingerprint() {
    // The wrappers go first and the pointer they use after them. Both belong to the thread, so a
    // fingerprint must be destroyed on the thread that made it.
    watch(nullptr, nullptr);
    t_print = nullptr;
}

uint64_t FrameFingerprint::dryRun(const std::function<void()>& draw) {
    // Every run starts from the same value; otherwise equal frames could not give equal hashes.
    m_hash = 0x6a09e667f3bcc908ull;
    mixStartState();
    // Covers what the callback relies on without setting it itself, which no recorded call would
    // show.
    watch(&m_table, &dry());
    try {
        draw();
    } catch (...) {
        // Without this, a throwing callback would leave the dry table in place and later real
        // drawing would be dropped.
        watch(&m_table, &watching());
        throw;
    }
    watch(&m_table, &watching());
    return m_hash;
}

void FrameFingerprint::mix(const void* bytes, size_t length) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    uint64_t hash = m_hash;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word = 0;
        // Copied rather than read through a cast pointer, because client memory need not be
        // aligned to 8 bytes.
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        // Multiplication carries differences only towards the high bits; the shift brings them
        // back down before the next word.
        hash ^= hash >> 29;
    }
    if (i < length) {
        uint64_t word = 0;
        std::memcpy(&word, data + i, length - i);
        // The tail holds 1 to 7 bytes, and its length is mixed in so that trailing zeros count:
        // the single byte 5 and the bytes 5, 0 would otherwise give the same word. For 20 bytes
        // the loop takes two words and 4 bytes are left for here.
        hash = (hash ^ word ^ (uint64_t(length - i) << 56)) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    }
    m_hash = hash;
}

void FrameFingerprint::activeTexture(GLenum unit) {
    // Unsigned, so a value below GL_TEXTURE0 wraps to a huge unit number and is treated as one
    // that is not followed.
    m_activeUnit = unit - GL_TEXTURE0;
}

GLuint& FrameFingerprint::boundTexture(GLenum target) {
    // A scratch slot for units beyond the followed ones: it reads as 0 each time, and a binding
    // written to it is forgotten.
    static GLuint untracked = 0;
    if (m_activeUnit >= kTrackedUnits) {
        untracked = 0;
        return untracked;
    }
    // Uploads name a single cube face while bindings name the cube map; the six face values are
    // consecutive, so a range check folds them together. Other targets count as 2D.
    const bool cube = target == GL_TEXTURE_CUBE_MAP ||
                      (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
    return m_bound[m_activeUnit][cube ? 1 : 0];
}

void FrameFingerprint::bindTexture(GLenum target, GLuint texture) {
    boundTexture(target) = texture;
}

void FrameFingerprint::textureChanged(GLenum target) {
    if (m_activeUnit >= kTrackedUnits) {
        // A unit not followed: every texture may have changed.
        for (auto& [texture, state] : m_textures) {
            state.generation = ++m_clock;
        }
        mixUnknown();
        return;
    }
    m_textures[boundTexture(target)].generation = ++m_clock;
}

void FrameFingerprint::texturePixels(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                     GLenum format, GLenum type, const void* pixels, bool defines) {
    if (m_activeUnit >= kTrackedUnits || level != 0) {
        textureChanged(target);
        return;
    }
    Texture& texture = m_textures[boundTexture(target)];
    // Only glTexImage2D sets the size. It is stored before the comparison below, so a full
    // definition matches itself.
    if (defines) {
        texture.width = width;
        texture.height = height;
    }
    const size_t bytes = imageBytes(width, height, format, type, m_unpackAlignment);
    // Contents can stand for the texture only if they are readable and cover the whole level. For
    // a 64 by 64 texture an update of 64 by 32 takes a clock value, one of 64 by 64 at the origin
    // a content hash. A texture whose definition was not seen has size 0 by 0, so its updates take
    // clock values.
    if (pixels == nullptr || bytes == 0 || x != 0 || y != 0 || width != texture.width || height != texture.height) {
        texture.generation = ++m_clock;
        return;
    }
    // Made with its own hash, apart from the run's.
    const uint64_t saved = m_hash;
    m_hash = 0xbb67ae8584caa73bull;
    mixValue(target);
    mixValue(format);
    mixValue(type);
    mixValue(width);
    mixValue(height);
    mix(pixels, bytes);
    // The top bit keeps content hashes apart from clock values, which count up from 1 and do not
    // get that far.
    texture.generation = m_hash | (uint64_t{1} << 63);
    m_hash = saved;
}

void FrameFingerprint::texturesDeleted(GLsizei count, const GLuint* textures) {
    for (GLsizei i = 0; textures != nullptr && i < count; ++i) {
        // The entry stays, with a new generation, instead of being erased: GL may hand out the
        // same name again, and an erased name would fall back to generation 0 and look unchanged.
        m_textures[textures[i]] = Texture{++m_clock, 0, 0};
        for (auto& unit : m_bound) {
            for (GLuint& bound : unit) {
                // GL unbinds a deleted texture from the units of the current context, and the
                // followed bindings must agree.
                bound = bound == textures[i] ? 0 : bound;
            }
        }
    }
}

void FrameFingerprint::bindBuffer(GLenum target, GLuint buffer) {
    if (target == GL_ARRAY_BUFFER) {
        m_arrayBuffer = buffer;
    } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
        m_elementBuffer = buffer;
    }
}

void FrameFingerprint::bufferChanged(GLenum target) {
    m_buffers[target == GL_ELEMENT_ARRAY_BUFFER ? m_elementBuffer : m_arrayBuffer] = ++m_clock;
}

void FrameFingerprint::buffersDeleted(GLsizei count, const GLuint* buffers) {
    for (GLsizei i = 0; buffers != nullptr && i < count; ++i) {
        m_buffers[buffers[i]] = ++m_clock;
        m_arrayBuffer = m_arrayBuffer == buffers[i] ? 0 : m_arrayBuffer;
        m_elementBuffer = m_elementBuffer == buffers[i] ? 0 : m_elementBuffer;
    }
}

void FrameFingerprint::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer) {
    // The attributes kept here describe vertex array 0 only. Calls made with another one bound
    // must not overwrite them.
    if (index >= kTrackedAttributes || m_vertexArray != 0) {
        return;
    }
    Attribute& attribute = m_attributes[index];
    attribute.size = size;
    attribute.type = type;
    attribute.stride = stride;
    attribute.buffer = m_arrayBuffer;
    attribute.pointer = pointer;
}

void FrameFingerprint::enableVertexAttrib(GLuint index, bool enabled) {
    if (index < kTrackedAttributes && m_vertexArray == 0) {
        m_attributes[index].enabled = enabled;
        m_attributes[index].known = true;
    }
}

void FrameFingerprint::mixObjects() {
    mixValue(m_program);
    mixValue(generation(m_programs, m_program));
    for (const auto& unit : m_bound) {
        // The program's samplers are not looked up: every texture bound on a followed unit counts.
        // A change to one the draw does not use can make hashes differ, but not make them equal.
        for (GLuint texture : unit) {
            if (texture != 0) {
                const auto it = m_textures.find(texture);
                mixValue(texture);
                mixValue(it != m_textures.end() ? it->second.generation : 0);
            }
        }
    }
}

void FrameFingerprint::mixDrawArrays(GLint first, GLsizei count) {
    mixObjects();
    if (m_vertexArray != 0) {
        // Another vertex array object's arrays are not followed.
        mixUnknown();
        return;
    }
    mixVertices(first, count);
}

void FrameFingerprint::mixVertices(GLint first, GLsizei count) {
    if (count <= 0 || first < 0) {
        return;
    }
    for (const Attribute& attribute : m_attributes) {
        // The loop visits all sixteen attributes, so draws count as unknown until each has been
        // enabled or disabled at least once under the watch.
        if (!attribute.known) {
            // Enabled or not since before the watch: not followed.
            mixUnknown();
            return;
        }
        if (!attribute.enabled) {
            continue;
        }
        // The buffer's contents cannot be read here, so its generation stands for all of it,
        // whichever vertices are drawn.
        if (attribute.buffer != 0) {
            mixValue(attribute.buffer);
            mixValue(generation(m_buffers, attribute.buffer));
            continue;
        }
        if (attribute.pointer == nullptr) {
            continue;
        }
        const size_t element = typeSize(attribute.type) * static_cast<size_t>(std::max(attribute.size, 1));
        // In GL a stride of 0 means tightly packed.
        const size_t stride = attribute.stride > 0 ? static_cast<size_t>(attribute.stride) : element;
        const auto* start = static_cast<const uint8_t*>(attribute.pointer) + stride * static_cast<size_t>(first);
        // Reads to the end of the last vertex's element and not a full stride further, where
        // client memory may end. Three floats with stride 20, first 2 and count 4: starts 40 bytes
        // in and takes 20 * 3 + 12 = 72 bytes, including what lies between the elements.
        mix(start, stride * static_cast<size_t>(count - 1) + element);
    }
}

void FrameFingerprint::mixDrawElements(GLsizei count, GLenum type, const void* indices) {
    mixObjects();
    if (m_vertexArray != 0) {
        mixUnknown();
        return;
    }
    if (count <= 0) {
        return;
    }
    if (m_elementBuffer != 0) {
        // The indices live in a buffer: the vertices they pick from client memory cannot be bounded.
        mixValue(m_elementBuffer);
        mixValue(generation(m_buffers, m_elementBuffer));
        for (const Attribute& attribute : m_attributes) {
            if (!attribute.known || (attribute.enabled && attribute.buffer == 0)) {
                mixUnknown();
                return;
            }
        }
        // Every enabled attribute comes from a buffer by now, so the range has no effect on what
        // is mixed; it only must not be empty, or mixVertices() would return at once.
        mixVertices(0, 1);
        return;
    }
    if (indices == nullptr) {
        return;
    }
    const size_t size = typeSize(type);
    // The index values are hashed in addition to the recorded address, so indices rewritten in
    // place are noticed.
    mix(indices, size * static_cast<size_t>(count));
    uint32_t last = 0;
    for (GLsizei i = 0; i < count; ++i) {
        uint32_t index = 0;
        if (size == 1) {
            index = static_cast<const uint8_t*>(indices)[i];
        } else if (size == 2) {
            index = static_cast<const uint16_t*>(indices)[i];
        } else {
            index = static_cast<const uint32_t*>(indices)[i];
        }
        last = std::max(last, index);
    }
    // The range starts at 0 rather than at the lowest index: indices 4, 9 and 6 mix vertices 0 to
    // 9. Vertices in between that no index picks count too, and the client arrays must be readable
    // from their start.
    mixVertices(0, static_cast<GLsizei>(last) + 1);
}

void FrameFingerprint::mixStartState() {
    static constexpr GLenum kIntegers[] = {
        GL_ACTIVE_TEXTURE, GL_FRAMEBUFFER_BINDING, GL_RENDERBUFFER_BINDING, GL_VIEWPORT,        GL_SCISSOR_BOX,
        GL_BLEND_SRC_RGB,  GL_BLEND_DST_RGB,       GL_BLEND_SRC_ALPHA,      GL_BLEND_DST_ALPHA, GL_DEPTH_FUNC,
        GL_CULL_FACE_MODE, GL_FRONT_FACE,          GL_COLOR_WRITEMASK,      GL_DEPTH_WRITEMASK};
    static constexpr GLenum kSwitches[] = {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_STENCIL_TEST};
    for (GLenum name : kIntegers) {
        // Sized for the widest answers, the viewport, scissor box and color mask. Names with a
        // single value leave the rest at zero, so mixing the whole array stays repeatable.
        GLint values[4] = {};
        m_table.glGetIntegerv(name, values);
        mix(values, sizeof values);
    }
    for (GLenum name : kSwitches) {
        mixValue(m_table.glIsEnabled(name));
    }
    GLfloat clear[4] = {};
    m_table.glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    mix(clear, sizeof clear);
    // Taken from the followed bindings, with no need to ask GL again.
    mixValue(m_arrayBuffer);
    mixValue(m_elementBuffer);
    mixValue(m_vertexArray);
    for (const Attribute& attribute : m_attributes) {
        mixValue(attribute.enabled);
        mixValue(attribute.buffer);
        // Only the address goes in here; the memory behind it is hashed by the draws that read it.
        mixValue(reinterpret_cast<uintptr_t>(attribute.pointer));
    }
}

}  // namespace plat::gl
