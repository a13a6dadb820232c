// The decoders that run through libpng, libjpeg, libtiff and libwebp, and the TGA record.

#include "engine/renderer/Image.h"
#include "engine/renderer/ImageLimits.h"
#include "engine/renderer/TGALoader.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace lumo2d {

namespace {

// A read position over the caller's bytes, which it does not own. The libpng and libtiff callbacks
// share it; libjpeg and libwebp read the memory directly.
struct MemorySource {
    const unsigned char* data;
    int64_t size;
    int64_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in initWithPngData, so the copy below runs
    // only when enough bytes remain.
    if (source->offset + static_cast<int64_t>(length) > source->size) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->data + source->offset, length);
    source->offset += static_cast<int64_t>(length);
}

// Row pointers live here, outside the frames a libpng error jumps over.
struct PngRows {
    png_bytep* rows = nullptr;
    ~PngRows() { std::free(rows); }
};

struct JpegError {
    // Must stay the first member, because jpegErrorExit casts libjpeg's pointer to the manager
    // back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that this handler not return, and its default one ends the process. The jump
// carries control back into initWithJpgData, which cleans up and reports failure.
void jpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Replaces the handler that prints to stderr, so warnings about damaged files stay quiet.
void jpegSilent(j_common_ptr) {}

// Gives all the bytes asked for or none: 10 bytes wanted at offset 95 of 100 return 0 and leave
// the offset where it was.
tsize_t tiffRead(thandle_t handle, tdata_t out, tsize_t size) {
    auto* source = static_cast<MemorySource*>(handle);
    if (size < 0 || source->offset + size > source->size) {
        return 0;
    }
    std::memcpy(out, source->data + source->offset, static_cast<size_t>(size));
    source->offset += size;
    return size;
}

tsize_t tiffWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}

// The new position must fall inside the data: with 100 bytes, 99 is accepted and 100 is not.
// SEEK_END is refused, and a refused seek does not move the offset.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(handle);
    uint64_t position;
    if (whence == SEEK_SET) {
        position = offset;
    } else if (whence == SEEK_CUR) {
        // Offsets are unsigned, so a step back arrives as a huge number and the sum wraps to the
        // right place: 10 plus a wrapped -4 gives 6.
        position = static_cast<uint64_t>(source->offset) + offset;
    } else {
        return static_cast<toff_t>(-1);
    }
    if (position >= static_cast<uint64_t>(source->size)) {
        return static_cast<toff_t>(-1);
    }
    source->offset = static_cast<int64_t>(position);
    return position;
}

int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<toff_t>(static_cast<MemorySource*>(handle)->size);
}

// Zero tells libtiff that the file cannot be mapped, so it fetches its data through tiffRead.
int tiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

bool Image::initWithPngData(const unsigned char* data, int64_t dataLen) {
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) {
        return false;
    }
    // With no handlers given, libpng uses its own, which jump through png_jmpbuf on an error.
    // Every libpng call that may fail on the data has to come after the setjmp.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngRows rows;
    MemorySource source{data, dataLen, 0};
    // Volatile because it changes after setjmp: without that, its value after an error jump would
    // be indeterminate.
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, pngReadCallback);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const int bitDepth = png_get_bit_depth(png, info);
        const int colorType = png_get_color_type(png, info);
        if (isImageSizeAllowed(width, height)) {
            // These transforms bring every input to 8 bits per channel without a palette. A
            // palette picture ends up as RGB888, or as RGBA8888 when it has a tRNS chunk, since
            // that becomes an alpha channel.
            if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
                png_set_expand_gray_1_2_4_to_8(png);
            }
            if (colorType == PNG_COLOR_TYPE_PALETTE) {
                png_set_palette_to_rgb(png);
            }
            if (png_get_valid(png, info, PNG_INFO_tRNS)) {
                png_set_tRNS_to_alpha(png);
            }
            if (bitDepth == 16) {
                png_set_strip_16(png);
            }
            if (bitDepth < 8) {
                png_set_packing(png);
            }
            // Has to follow the transforms and come before the colour type and row size are read,
            // so that both describe the converted output and not the file.
            png_read_update_info(png, info);
            switch (png_get_color_type(png, info)) {
                case PNG_COLOR_TYPE_GRAY:
                    m_renderFormat = Texture2D::PixelFormat::I8;
                    break;
                case PNG_COLOR_TYPE_RGB:
                    m_renderFormat = Texture2D::PixelFormat::RGB888;
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    m_renderFormat = Texture2D::PixelFormat::AI88;
                    break;
                case PNG_COLOR_TYPE_RGB_ALPHA:
                    m_renderFormat = Texture2D::PixelFormat::RGBA8888;
                    break;
                default:
                    break;
            }
            const int64_t rowBytes = static_cast<int64_t>(png_get_rowbytes(png, info));
            const int64_t length = rowBytes * height;
            auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
            rows.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
            if (pixels != nullptr && rows.rows != nullptr) {
                // The image takes the buffer before any row is read, so an error jump leaves it
                // owned. The load then returns false with the partly filled pixels still in the
                // image.
                setData(pixels, length);
                m_width = static_cast<int>(width);
                m_height = static_cast<int>(height);
                for (png_uint_32 y = 0; y < height; ++y) {
                    // libpng writes through these pointers straight into one block, row after row
                    // from the top.
                    rows.rows[y] = pixels + y * rowBytes;
                }
                png_read_image(png, rows.rows);
                png_read_end(png, nullptr);
                // premultipliedAlpha steps through 4-byte pixels, so it suits only this type. Grey
                // with alpha keeps its colours unmultiplied.
                if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA) {
                    premultipliedAlpha();
                } else {
                    m_hasPremultipliedAlpha = false;
                }
                ok = true;
            } else {
                std::free(pixels);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

bool Image::initWithJpgData(const unsigned char* data, int64_t dataLen) {
    jpeg_decompress_struct cinfo;
    JpegError error;
    // jpeg_std_error fills in all the default handlers, so the two replacements must be set after
    // it.
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilent;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads from the caller's memory without copying it, so `data` must live until
    // decoding is over.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(dataLen));
    jpeg_read_header(&cinfo, TRUE);
    // The output colour space has to be chosen between reading the header, which sets a default,
    // and starting decompression, which fixes it.
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_RGB;
        m_renderFormat = Texture2D::PixelFormat::RGB888;
    } else {
        m_renderFormat = Texture2D::PixelFormat::I8;
    }
    if (!isImageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // output_width, output_height and output_components are reliable only after this call, which
    // is why the buffer is sized below it.
    jpeg_start_decompress(&cinfo);
    m_width = static_cast<int>(cinfo.output_width);
    m_height = static_cast<int>(cinfo.output_height);
    m_hasPremultipliedAlpha = false;
    // Rows have no padding: 100 pixels across take 300 bytes in RGB and 100 in grey.
    const int64_t rowBytes = static_cast<int64_t>(cinfo.output_width) * cinfo.output_components;
    const int64_t length = rowBytes * cinfo.output_height;
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The image owns the buffer from here, so an error jump cannot leak it.
    setData(pixels, length);
    // jpeg_read_scanlines advances output_scanline itself, and that moves both the row pointer and
    // the loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + cinfo.output_scanline * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, int64_t dataLen) {
    MemorySource source{data, dataLen, 0};
    // The name only labels libtiff's messages; the bytes come through the callbacks. `source` must
    // outlive the handle, as each of them gets its address.
    TIFF* tif = TIFFClientOpen("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                               tiffUnmap);
    if (tif == nullptr) {
        return false;
    }
    // TIFFGetField leaves these untouched when a tag is absent, so they need a starting value.
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    bool ok = false;
    if (isImageSizeAllowed(width, height)) {
        m_renderFormat = Texture2D::PixelFormat::RGBA8888;
        m_width = static_cast<int>(width);
        m_height = static_cast<int>(height);
        const int64_t length = static_cast<int64_t>(width) * height * 4;
        // Memory from libtiff's allocator must go back through _TIFFfree, while the image frees
        // its buffer with free. That is why the raster is copied and not handed over.
        auto* raster = static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(length)));
        if (raster != nullptr) {
            // Asks for the top row first, because the plain RGBA reader puts the origin at the
            // bottom left. The final 0 lets libtiff carry on after errors in the picture data.
            if (TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 0) != 0 &&
                copyData(reinterpret_cast<unsigned char*>(raster), length)) {
                // libtiff's RGBA reader multiplies unassociated alpha into the colours, so
                // premultipliedAlpha must not be run on the result.
                m_hasPremultipliedAlpha = true;
                ok = true;
            }
            _TIFFfree(raster);
        }
    }
    TIFFClose(tif);
    return ok;
}

bool Image::initWithWebpData(const unsigned char* data, int64_t dataLen) {
    WebPDecoderConfig config;
    // The order matters: the config is initialised first, then the header fills config.input, and
    // only then is there a size to check before memory is allocated.
    if (WebPInitDecoderConfig(&config) == 0 ||
        WebPGetFeatures(data, static_cast<size_t>(dataLen), &config.input) != VP8_STATUS_OK ||
        !isImageSizeAllowed(config.input.width, config.input.height)) {
        return false;
    }
    m_width = config.input.width;
    m_height = config.input.height;
    const int64_t length = static_cast<int64_t>(m_width) * m_height * 4;
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length)));
    if (pixels == nullptr) {
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    // libwebp writes into `pixels` and does not free it, so this function releases it on failure
    // and otherwise passes it to the image.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = m_width * 4;
    config.output.u.RGBA.size = static_cast<size_t>(length);
    if (WebPDecode(data, static_cast<size_t>(dataLen), &config) != VP8_STATUS_OK) {
        std::free(pixels);
        return false;
    }
    setData(pixels, length);
    m_renderFormat = Texture2D::PixelFormat::RGBA8888;
    // MODE_RGBA delivers colours not multiplied by alpha.
    m_hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithTGAData(TGAImage* tgaData) {
    // Types 2 and 10 are raw and run-length true colour, and type 3 is raw grey. Other
    // combinations of type and depth leave the format at NONE and are refused.
    const bool trueColor = tgaData->type == 2 || tgaData->type == 10;
    Texture2D::PixelFormat format = Texture2D::PixelFormat::NONE;
    if (trueColor && tgaData->pixelDepth == 32) {
        format = Texture2D::PixelFormat::RGBA8888;
    } else if (trueColor && tgaData->pixelDepth == 24) {
        format = Texture2D::PixelFormat::RGB888;
    } else if (trueColor && tgaData->pixelDepth == 16) {
        format = Texture2D::PixelFormat::RGB5A1;
    } else if (tgaData->type == 3 && tgaData->pixelDepth == 8) {
        format = Texture2D::PixelFormat::I8;
    }
    if (format == Texture2D::PixelFormat::NONE) {
        std::free(tgaData->imageData);
        // Cleared so that the record no longer points at freed memory when it goes back to the
        // caller.
        tgaData->imageData = nullptr;
        return false;
    }
    m_renderFormat = format;
    m_width = tgaData->width;
    m_height = tgaData->height;
    const int64_t length = static_cast<int64_t>(m_width) * m_height * tgaData->pixelDepth / 8;
    if (format == Texture2D::PixelFormat::RGB5A1) {
        // The file's words are A1R5G5B5; the texture reads R5G5B5A1.
        auto* words = reinterpret_cast<uint16_t*>(tgaData->imageData);
        for (int64_t i = 0; i < length / 2; ++i) {
            // Rotates each word left by one, moving alpha from the top bit to the bottom. Opaque
            // full red, 0xFC00, becomes 0xF800 | 1 = 0xF801.
            words[i] = static_cast<uint16_t>((words[i] << 1) | (words[i] >> 15));
        }
    }
    setData(tgaData->imageData, length);
    // The image owns the pixels now, so the record gives up its pointer and can be freed alone.
    tgaData->imageData = nullptr;
    m_fileType = Format::TGA;
    m_hasPremultipliedAlpha = false;
    return true;
}

}  // namespace lumo2d
