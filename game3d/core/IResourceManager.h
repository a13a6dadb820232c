#pragma once
// The platform services the engine asks for: the clock, directories, file images decoded into
// pixels, texts drawn into pixels, a message box and a log. One instance serves the engine
// (CAppEngine::m_pResource); the engine's only clock is GetTime.

#include <cstdint>

class TextureDescription;
struct STextRequest;

// Four 64-bit fields; the manager answers zeros.
struct SResourceRect {
    int64_t m_nField[4] = {};
};

class IResourceManager {
public:
    // Wall-clock seconds with microsecond resolution.
    virtual double GetTime() = 0;
    virtual double GetSystemTime() = 0;
    virtual const char* GetResourceDir() = 0;
    virtual const char* GetWorkingDir() = 0;
    virtual const char* GetDocumentDir() = 0;  // writable, no trailing '/'
    virtual const char* GetCacheDir() = 0;     // writable, no trailing '/'
    // Keeps a copy of the text and returns it; the copy lives until the next call.
    virtual const char* StoreString(const char* text) = 0;
    virtual void SetOption(int option) = 0;
    virtual void MessageBox(const char* title, const char* text) = 0;
    virtual SResourceRect GetRect0() = 0;
    virtual SResourceRect GetRect1() = 0;
    virtual int GetFlag0() = 0;
    virtual int GetFlag1() = 0;
    virtual int GetFlag2() = 0;
    // Draws text into out, which already holds an RGBA buffer of its size.
    virtual int RenderText(const char* text, TextureDescription* out, STextRequest* request) = 0;
    // Decodes a whole image file into pixels the manager keeps until FreeImageData or the next
    // decode; out points at them without owning them. False, with out empty, when it cannot.
    virtual bool DecodeImage(const uint8_t* data, int length, TextureDescription* out) = 0;
    virtual void* GetImageData() = 0;
    virtual void FreeImageData() = 0;
    virtual void* GetHandle0() = 0;
    virtual void* GetHandle1() = 0;
    virtual void Notify0() = 0;
    virtual void Notify1() = 0;
    __attribute__((format(printf, 2, 3))) virtual void Log(const char* format, ...) = 0;
    virtual ~IResourceManager() = default;
};
