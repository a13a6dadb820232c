#pragma once
// The engine's resource manager on the 2D engine: files come through its search paths (the
// resource root is "."), images through its decoders, texts through its device text drawing, the
// clock from plat::Clock. Decoded pixels stay with the manager until FreeImageData, the next
// decode or its end. The log formats and discards.

#include "game3d/core/IResourceManager.h"

#include <cstdint>
#include <string>

class ResourceLumo : public IResourceManager {
public:
    // Records the 2D engine's window size in points and its content scale in the engine-wide
    // values, and makes the resource root the engine's current directory.
    ResourceLumo();
    ~ResourceLumo() override;
    ResourceLumo(const ResourceLumo&) = delete;
    ResourceLumo& operator=(const ResourceLumo&) = delete;

    double GetTime() override;
    double GetSystemTime() override;
    const char* GetResourceDir() override { return m_strResourceDir.c_str(); }
    const char* GetWorkingDir() override { return m_strWorkingDir.c_str(); }
    const char* GetDocumentDir() override { return m_strDocumentDir.c_str(); }
    const char* GetCacheDir() override { return m_strCacheDir.c_str(); }
    const char* StoreString(const char* text) override;
    void SetOption(int /*option*/) override {}
    void MessageBox(const char* title, const char* text) override;
    SResourceRect GetRect0() override { return {}; }
    SResourceRect GetRect1() override { return {}; }
    int GetFlag0() override { return 0; }
    int GetFlag1() override { return 0; }
    int GetFlag2() override { return 0; }
    // Draws the text in a box of out's size and copies out's share of the drawing (see
    // CopyRenderedText); a text that cannot be drawn leaves out as it was. Returns 0.
    int RenderText(const char* text, TextureDescription* out, STextRequest* request) override;
    // 8-bit RGB or RGBA pixels (grey ones expanded to them); 3 channels without alpha, 4 with.
    bool DecodeImage(const uint8_t* data, int length, TextureDescription* out) override;
    void* GetImageData() override { return m_pImageData; }
    void FreeImageData() override;
    void* GetHandle0() override { return nullptr; }
    void* GetHandle1() override { return nullptr; }
    void Notify0() override {}
    void Notify1() override {}
    __attribute__((format(printf, 2, 3))) void Log(const char* format, ...) override;

    // Copies a width x height RGBA drawing into out at (0, 0): rows centred, columns from the
    // left, centred or from the right by the request's alignment flags, clipped to both.
    static void CopyRenderedText(const uint8_t* pixels, int width, int height, uint32_t flags, TextureDescription* out);

private:
    uint8_t* m_pImageData = nullptr;  // C heap, owned
    std::string m_strResourceDir;
    std::string m_strWorkingDir;
    std::string m_strDocumentDir;
    std::string m_strCacheDir;
    std::string m_strTemp;
};
