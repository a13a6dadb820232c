/*
 * Writes a movie into a new file in the temporary folder without encoding anything again. Each
 * stream's packets are moved into a .mov container with their times converted; if that container
 * cannot hold one of the codecs, the source is copied whole under its own extension. The caller
 * gets the file's URL, or nothing and an Error with code 1 when the source cannot be read and 2
 * when the result cannot be written.
 */
#include "platform/media/MovieExport.h"

#include "platform/foundation/Paths.h"
#include "platform/media/MediaLibraryLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace plat::media {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        // Freeing the context does not close its file, so that comes first.
        if (c->pb) {
            avio_closep(&c->pb);
        }
        avformat_free_context(c);
    }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Returns the empty result so that a caller can report and leave in one statement; `error` may be
// null.
std::optional<URL> fail(Error* error, long code, const std::string& text) {
    if (error) {
        *error = Error{"plat.media.MovieExport", code, text, {}};
    }
    return std::nullopt;
}

std::filesystem::path freshPath(const std::string& extension) {
    std::random_device random;
    std::uniform_int_distribution<uint32_t> digits;
    std::error_code ec;
    std::filesystem::create_directories(paths::temporary(), ec);
    // Draws names such as "trim.0000002A" until one is not taken. The file itself is not created
    // here.
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "trim.%08X", digits(random));
        auto path = paths::temporary() / (std::string(name) + extension);
        if (!std::filesystem::exists(path, ec)) {
            return path;
        }
    }
}

}  // namespace

std::optional<URL> exportMovie(const std::filesystem::path& source, Error* error) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    routeMediaLibraryLog();
    int status = avformat_open_input(&opened, source.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        return fail(error, 1, "The movie could not be opened.");
    }
    std::unique_ptr<AVFormatContext, InputCloser> input(opened);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return fail(error, 1, "The movie could not be read.");
    }
    const AVOutputFormat* mov = av_guess_format("mov", nullptr, nullptr);
    bool fits = mov != nullptr;
    for (unsigned i = 0; fits && i < input->nb_streams; ++i) {
        // Only 1 means that the codec fits; 0 is a refusal and a negative value means unknown. One
        // such stream sends the whole movie to the plain copy.
        fits = avformat_query_codec(mov, input->streams[i]->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 1;
    }
    if (!fits) {
        auto target = freshPath(source.extension().string());
        std::error_code ec;
        if (!std::filesystem::copy_file(source, target, ec)) {
            return fail(error, 2, "The movie could not be copied.");
        }
        return URL::fileURLWithPath(target.string());
    }

    auto target = freshPath(".mov");
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, mov, nullptr, target.c_str()) < 0) {
        return fail(error, 2, "The movie could not be written.");
    }
    std::unique_ptr<AVFormatContext, OutputCloser> output(made);
    std::vector<int> mapping(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* in = input->streams[i];
        AVStream* out = avformat_new_stream(output.get(), nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) {
            return fail(error, 2, "The movie could not be written.");
        }
        // Codec tags belong to a container, so the source's tag is cleared and the muxer picks one
        // valid for .mov.
        out->codecpar->codec_tag = 0;
        // Only a suggestion: writing the header may change it, which is why the loop converts
        // every packet's times.
        out->time_base = in->time_base;
        mapping[i] = out->index;
    }
    bool ok = avio_open(&output->pb, target.c_str(), AVIO_FLAG_WRITE) >= 0 &&
              avformat_write_header(output.get(), nullptr) >= 0;
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    while (ok && packet && av_read_frame(input.get(), packet.get()) >= 0) {
        auto index = static_cast<unsigned>(packet->stream_index);
        // Streams that turn up after the mapping was built have no counterpart in the output and
        // are skipped.
        if (index < mapping.size() && mapping[index] >= 0) {
            AVStream* in = input->streams[index];
            AVStream* out = output->streams[mapping[index]];
            // A time of 500 in units of 1/1000 becomes 300 in units of 1/600.
            av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
            packet->stream_index = mapping[index];
            // The byte position refers to the source file, so it is marked unknown.
            packet->pos = -1;
            ok = av_interleaved_write_frame(output.get(), packet.get()) >= 0;
        }
        av_packet_unref(packet.get());
    }
    // The trailer completes the file: the .mov index is written at this point, and players need
    // it.
    ok = ok && av_write_trailer(output.get()) >= 0;
    if (!ok) {
        std::error_code ec;
        // Closes the file before the half-written result is deleted.
        output.reset();
        std::filesystem::remove(target, ec);
        return fail(error, 2, "The movie could not be written.");
    }
    return URL::fileURLWithPath(target.string());
}

}  // namespace plat::media
