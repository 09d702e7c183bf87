// video.cpp -- AVI decoding and writing on libavformat, libavcodec and libswscale.
#include "platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace platform::video {

namespace {

// 32768 bytes, the first size of the buffer between MemoryInput and libavformat.
constexpr int kIoBuffer = 1 << 15;
// Sound beyond ten minutes of stereo at 48 kHz is no game video's.
constexpr size_t kMaxSoundSamples = size_t(48000) * 2 * 600;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

}  // namespace

// Decoder::State holds these two, so they share its linkage.

// Bytes in memory as an input for libavformat.
struct MemoryInput {
    // The object must stay at one address while a container is open, because libavformat holds a
    // pointer to it as the opaque argument.
    std::vector<uint8_t> bytes;
    size_t pos = 0;

    static int Read(void* opaque, uint8_t* buf, int size) {
        auto* m = static_cast<MemoryInput*>(opaque);
        const size_t left = m->bytes.size() - m->pos;
        // The end has to be reported as AVERROR_EOF; libavformat does not accept a return of 0 as
        // the end of the data.
        if (left == 0) return AVERROR_EOF;
        // Near the end this gives a short read: with 100 bytes left and 32768 asked for, 100 are
        // copied and returned.
        const size_t n = std::min(left, size_t(size));
        std::memcpy(buf, m->bytes.data() + m->pos, n);
        m->pos += n;
        return int(n);
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence) {
        auto* m = static_cast<MemoryInput*>(opaque);
        const int64_t size = int64_t(m->bytes.size());
        // A size query, not a move: it answers with the length and leaves pos alone.
        if (whence & AVSEEK_SIZE) return size;
        int64_t to = offset;
        // The mask strips flags such as AVSEEK_FORCE that may be combined with whence. From the
        // end of 100 bytes, an offset of -10 leads to 90.
        if ((whence & 3) == SEEK_CUR) to += int64_t(m->pos);
        else if ((whence & 3) == SEEK_END) to += size;
        // Landing exactly on the end is allowed, and the next Read then reports the end. This
        // check keeps pos <= bytes.size(), on which the subtraction in Read depends.
        if (to < 0 || to > size) return AVERROR(EINVAL);
        m->pos = size_t(to);
        return to;
    }
};

// One opened container: from a file or from memory, AVI only.
struct Container {
    AVFormatContext* fmt = nullptr;
    AVIOContext* io = nullptr;
    MemoryInput memory;

    ~Container() {
        // The format context goes first because it still uses io. With custom I/O it does not
        // close io itself, so that is released below; memory outlives both, as members are
        // destroyed after this body.
        avformat_close_input(&fmt);
        if (io) {
            // libavformat may have replaced the buffer passed in at Open, so the current one is
            // freed through io, and avio_context_free does not free it.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Opens from bytes when given, otherwise from path. After a failure the object holds whatever
    // was opened so far and the destructor releases it. error may be null.
    bool Open(const std::string& path, const std::vector<uint8_t>* bytes, std::string* error) {
        // The files are checked here; FFmpeg's own complaints would only be noise.
        av_log_set_level(AV_LOG_FATAL);
        fmt = avformat_alloc_context();
        if (!fmt) return false;
        if (bytes) {
            // Takes its own copy, so the caller's vector need not outlive the container, at the
            // cost of holding the data twice.
            memory.bytes = *bytes;
            auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
            io = buffer ? avio_alloc_context(buffer, kIoBuffer, 0, &memory, MemoryInput::Read, nullptr,
                                             MemoryInput::Seek)
                        : nullptr;
            if (!io) {
                // Until avio_alloc_context succeeds the buffer has no other owner. av_free accepts
                // null, which covers a failed av_malloc as well.
                av_free(buffer);
                avformat_free_context(fmt);
                fmt = nullptr;
                return false;
            }
            // Must be set before avformat_open_input, which then reads through io instead of
            // opening a path.
            fmt->pb = io;
            fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
        }
        // Naming the demuxer turns off probing, so a file in another format fails to open even if
        // libavformat could read it.
        const AVInputFormat* avi = av_find_input_format("avi");
        int r = avformat_open_input(&fmt, bytes ? nullptr : path.c_str(), avi, nullptr);
        if (r < 0) {
            if (error) *error = "not an AVI file: " + AvError(r);
            return false;  // fmt was freed by the failed open
        }
        // Reads ahead into the streams to fill in what the headers leave out, such as the frame
        // rate that FrameDurationOf uses.
        r = avformat_find_stream_info(fmt, nullptr);
        if (r < 0) {
            if (error) *error = "no streams: " + AvError(r);
            return false;
        }
        return true;
    }
};

namespace {

// Returns an opened decoder that the caller must release with avcodec_free_context, or null when
// there is no codec or it refuses the parameters.
AVCodecContext* OpenDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return nullptr;
    // Decoding stays on one thread, with no frames held back for parallel work.
    ctx->thread_count = 1;
    if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return nullptr;
    }
    return ctx;
}

// Length of one frame in units of 100 ns, rounded down: 25 frames a second give 400000, 15 give
// 666666. The average rate is preferred, then the real base rate, then one tick of the time base;
// 0 means that none is usable, and OpenState rejects it.
int64_t FrameDurationOf(const AVStream* s) {
    for (AVRational rate : {s->avg_frame_rate, s->r_frame_rate}) {
        if (rate.num > 0 && rate.den > 0) return int64_t(10000000) * rate.den / rate.num;
    }
    if (s->time_base.num > 0 && s->time_base.den > 0) return int64_t(10000000) * s->time_base.num / s->time_base.den;
    return 0;
}

}  // namespace

// BT.601 studio range to 8-bit B, G, R, X, rounded; each 2 x 2 block shares
// its colour, as the writer averaged it.
inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Everything one open video needs. path or bytes is kept after opening because ReadSound opens the
// same source again. The container refers to its own memory member, so a State is handed about by
// unique_ptr and never moved itself.
struct Decoder::State {
    std::string path;
    std::vector<uint8_t> bytes;
    bool from_memory = false;
    Container container;
    int stream = -1;
    AVCodecContext* dec = nullptr;
    SwsContext* sws = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int width = 0, height = 0;
    int64_t frame_duration = 0;
    // Set once the reader has run out and the decoder has been told so; frames still held in the
    // decoder can follow.
    bool input_done = false;
    // Final: once set, NextFrame gives nothing more.
    bool ended = false;

    // The decoder objects go here, before the container member closes the streams they were set up
    // from. The calls accept null, so a half-opened State can be destroyed too.
    ~State() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&dec);
    }

    void ConvertYuv420(uint8_t* pixels, int pitch) const {
        for (int y = 0; y < height; ++y) {
            const uint8_t* py = frame->data[0] + size_t(y) * size_t(frame->linesize[0]);
            // One chroma row serves two picture rows, and x / 2 below does the same for columns.
            // linesize is used because rows may be padded beyond the picture's width.
            const uint8_t* pu = frame->data[1] + size_t(y / 2) * size_t(frame->linesize[1]);
            const uint8_t* pv = frame->data[2] + size_t(y / 2) * size_t(frame->linesize[2]);
            uint8_t* out = pixels + size_t(y) * size_t(pitch);
            for (int x = 0; x < width; ++x) {
                // Fixed point scaled by 256, with 128 added for rounding. White, Y = 235 with
                // neutral colour, gives 298 * 219 + 128 = 65390, and shifted by 8 that is 255; Y =
                // 16 gives 0.
                const int c = 298 * (int(py[x]) - 16) + 128, d = int(pu[x / 2]) - 128, e = int(pv[x / 2]) - 128;
                // Strong colours can push the sums below 0 or above 255, so each channel is
                // clamped before it becomes a byte.
                out[4 * x] = Clamp255((c + 516 * d) >> 8);
                out[4 * x + 1] = Clamp255((c - 100 * d - 208 * e) >> 8);
                out[4 * x + 2] = Clamp255((c + 409 * e) >> 8);
                out[4 * x + 3] = 255;
            }
        }
    }

    bool Convert(uint8_t* pixels, int pitch) {
        // The caller's buffer was sized from Width and Height, so a frame that changes size in
        // mid-stream is refused instead of being written past its end.
        if (frame->width != width || frame->height != height || frame->format < 0) return false;
        // Full-range frames do not fit the studio-range arithmetic and go through libswscale, like
        // the other pixel formats.
        if (frame->format == AV_PIX_FMT_YUV420P && frame->color_range != AVCOL_RANGE_JPEG) {
            ConvertYuv420(pixels, pitch);
            return true;
        }
        // Returns the same context while the format stays the same, and replaces it when the
        // format changes. Source and target sizes are equal, so no picture scaling takes place.
        sws = sws_getCachedContext(sws, width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_BGR0,
                                   SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (!sws) return false;
        uint8_t* dst[4] = {pixels, nullptr, nullptr, nullptr};
        int dst_pitch[4] = {pitch, 0, 0, 0};
        // sws_scale returns the number of rows written; fewer than the full height counts as a
        // failure.
        return sws_scale(sws, frame->data, frame->linesize, 0, height, dst, dst_pitch) == height;
    }
};

Decoder::Decoder(std::unique_ptr<State> state) : s_(std::move(state)) {}
Decoder::~Decoder() = default;

namespace {

// Shared by OpenFile and OpenMemory, which fill in the source first. It takes ownership, so each
// early return destroys the State with whatever it had opened, and the caller gets null.
std::unique_ptr<Decoder::State> OpenState(std::unique_ptr<Decoder::State> s, std::string* error) {
    if (!s->container.Open(s->path, s->from_memory ? &s->bytes : nullptr, error)) return nullptr;
    AVFormatContext* fmt = s->container.fmt;
    // Picks one picture stream; packets of the others are dropped in NextFrame.
    s->stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s->stream < 0) {
        if (error) *error = "no picture stream";
        return nullptr;
    }
    AVStream* st = fmt->streams[s->stream];
    s->width = st->codecpar->width;
    s->height = st->codecpar->height;
    s->frame_duration = FrameDurationOf(st);
    // A frame that lasts no time would have the player decode for ever.
    if (s->width < 1 || s->height < 1 || s->width > kMaxSide || s->height > kMaxSide || s->frame_duration <= 0) {
        if (error) *error = "picture size or frame rate out of range";
        return nullptr;
    }
    s->dec = OpenDecoder(st);
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    // The three results are checked together, as the destructor copes with any of them being null.
    if (!s->dec || !s->packet || !s->frame) {
        if (error) *error = "no decoder for the picture stream";
        return nullptr;
    }
    return s;
}

}  // namespace

std::unique_ptr<Decoder> Decoder::OpenFile(std::string_view game_path, PathScope scope, std::string* error) {
    PathResult r = ResolvePath(game_path, scope);
    if (!r.ok) {
        if (error) *error = r.error;
        return nullptr;
    }
    auto s = std::make_unique<State>();
    s->path = r.path;
    s = OpenState(std::move(s), error);
    return s ? std::unique_ptr<Decoder>(new Decoder(std::move(s))) : nullptr;
}

std::unique_ptr<Decoder> Decoder::OpenMemory(std::vector<uint8_t> bytes, std::string* error) {
    auto s = std::make_unique<State>();
    s->bytes = std::move(bytes);
    // Tells OpenState and ReadSound to use bytes; path stays empty.
    s->from_memory = true;
    s = OpenState(std::move(s), error);
    return s ? std::unique_ptr<Decoder>(new Decoder(std::move(s))) : nullptr;
}

int Decoder::Width() const { return s_->width; }
int Decoder::Height() const { return s_->height; }
int64_t Decoder::FrameDuration() const { return s_->frame_duration; }

// Writes the next picture as rows of 4-byte B, G, R, X pixels, pitch bytes apart. False means the
// end, a frame that cannot be converted, or bad arguments; bad arguments alone do not end the
// video, so the call can be repeated with a proper buffer.
bool Decoder::NextFrame(uint8_t* pixels, int pitch) {
    State& s = *s_;
    if (s.ended || !pixels || pitch < s.width * 4) return false;
    while (true) {
        // Finished frames are asked for before more input is fed, since a packet may yield no
        // frame at once and the decoder may still hold some at the end.
        int r = avcodec_receive_frame(s.dec, s.frame);
        if (r == 0) {
            const bool ok = s.Convert(pixels, pitch);
            av_frame_unref(s.frame);
            if (ok) return true;
            s.ended = true;
            return false;
        }
        // EAGAIN means the decoder wants another packet. Any other code, or EAGAIN after the input
        // has ended, means no further frame will come.
        if (r != AVERROR(EAGAIN) || s.input_done) {
            s.ended = true;
            return false;
        }
        // Feed the decoder: the next packet of the picture stream, or the end.
        r = av_read_frame(s.container.fmt, s.packet);
        // A read error is treated like the end of the file. The null packet makes the decoder give
        // out the frames it still holds, which the loop then collects.
        if (r < 0) {
            s.input_done = true;
            avcodec_send_packet(s.dec, nullptr);
            continue;
        }
        if (s.packet->stream_index == s.stream) {
            // A damaged packet is skipped; the decoder goes on with the next.
            avcodec_send_packet(s.dec, s.packet);
        }
        // av_read_frame hands over a reference with each packet, including those of other streams,
        // so it is dropped here whether or not the packet was used.
        av_packet_unref(s.packet);
    }
}

// Decodes the whole sound track to interleaved 16-bit samples. It may be called at any point of
// playback. On false, samples may hold part of the track, and channels and rate may not have been
// set.
bool Decoder::ReadSound(std::vector<int16_t>* samples, int* channels, int* rate) {
    samples->clear();
    // A second container with its own position: reading through the picture's container would use
    // up packets that NextFrame still needs.
    Container c;
    if (!c.Open(s_->path, s_->from_memory ? &s_->bytes : nullptr, nullptr)) return false;
    const int index = av_find_best_stream(c.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return false;
    AVCodecContext* dec = OpenDecoder(c.fmt->streams[index]);
    if (!dec) return false;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    *channels = dec->ch_layout.nb_channels;
    *rate = dec->sample_rate;
    // From here on failures are carried in ok instead of returning, so that the cleanup at the end
    // is reached.
    bool ok = packet && frame && *channels >= 1 && *channels <= 2 && *rate >= 4000 && *rate <= 192000;
    // Collects the frames that are ready, and is called after each packet and once more after the
    // flush. A frame whose channels or rate differ from the first values stops the reading, as the
    // output has a single layout.
    auto take = [&]() {
        while (ok && avcodec_receive_frame(dec, frame) == 0) {
            const int n = frame->nb_samples, ch = *channels;
            if (frame->ch_layout.nb_channels != ch || frame->sample_rate != *rate ||
                samples->size() + size_t(n) * size_t(ch) > kMaxSoundSamples) {
                ok = false;
            } else if (frame->format == AV_SAMPLE_FMT_S16) {
                const auto* p = reinterpret_cast<const int16_t*>(frame->data[0]);
                samples->insert(samples->end(), p, p + size_t(n) * size_t(ch));
            } else if (frame->format == AV_SAMPLE_FMT_S16P) {
                // Planar sound keeps one array per channel; taking sample i from each in turn
                // gives left, right, left, right.
                for (int i = 0; i < n; ++i)
                    for (int k = 0; k < ch; ++k) samples->push_back(reinterpret_cast<const int16_t*>(frame->data[k])[i]);
            } else if (frame->format == AV_SAMPLE_FMT_FLT || frame->format == AV_SAMPLE_FMT_FLTP) {
                const bool planar = frame->format == AV_SAMPLE_FMT_FLTP;
                for (int i = 0; i < n; ++i) {
                    for (int k = 0; k < ch; ++k) {
                        const float v = planar ? reinterpret_cast<const float*>(frame->data[k])[i]
                                               : reinterpret_cast<const float*>(frame->data[0])[i * ch + k];
                        // Clamped first, because decoded floats can exceed 1 and would not fit.
                        // The cast truncates: 0.5 becomes 16383, and -1 becomes -32767.
                        samples->push_back(int16_t(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
                    }
                }
            } else {
                ok = false;
            }
            av_frame_unref(frame);
        }
    };
    while (ok && av_read_frame(c.fmt, packet) >= 0) {
        // The result is not checked, so a damaged packet costs its own sound and the reading goes
        // on.
        if (packet->stream_index == index) avcodec_send_packet(dec, packet);
        av_packet_unref(packet);
        take();
    }
    if (ok) {
        // Flushes the decoder for the last frames it holds back.
        avcodec_send_packet(dec, nullptr);
        take();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&dec);
    return ok && !samples->empty();
}

namespace {

// BT.601 studio range, 2 x 2 blocks sharing their colour: the writer's own
// conversion, so it is the same on every processor.
void ToYuv420(const std::vector<uint32_t>& px, int w, int h, AVFrame* f) {
    // Expects px to hold w * h pixels as 0xXXRRGGBB, row by row.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px[size_t(y) * size_t(w) + size_t(x)];
            const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
            // Luma for each pixel, scaled by 256: white gives (220 * 255 + 128) >> 8 = 219, plus
            // 16 makes 235; black gives 16.
            f->data[0][y * f->linesize[0] + x] = uint8_t(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    // Rounded up, so an odd last row or column still gets a chroma sample.
    for (int y = 0; y < (h + 1) / 2; ++y) {
        for (int x = 0; x < (w + 1) / 2; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx, sy = 2 * y + dy;
                    // At an odd edge the block has just one or two pixels inside the picture. n
                    // counts those, and is at least 1 because the block's top left pixel is always
                    // inside.
                    if (sx >= w || sy >= h) continue;
                    const uint32_t c = px[size_t(sy) * size_t(w) + size_t(sx)];
                    r += int(c >> 16 & 255), g += int(c >> 8 & 255), b += int(c & 255), ++n;
                }
            }
            r /= n, g /= n, b /= n;
            // The averaged colour gives the chroma, centred on 128: a grey block gives 128 in both
            // planes, pure blue gives 240 here.
            f->data[1][y * f->linesize[1] + x] = uint8_t(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            f->data[2][y * f->linesize[2] + x] = uint8_t(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
}

// Owns what WriteAvi allocates for the muxer and encoder, so any early return there releases it.
struct Output {
    AVFormatContext* oc = nullptr;
    AVCodecContext* enc = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool opened = false;
    ~Output() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&enc);
        if (oc) {
            // avformat_free_context does not close the file, so it is closed first, and only when
            // avio_open succeeded.
            if (opened) avio_closep(&oc->pb);
            avformat_free_context(oc);
        }
    }
};

}  // namespace

// Writes frames pictures at spec.fps, asking draw for each in order, with sound interleaved beside
// them. Sound is interleaved 16-bit samples; an empty vector gives a file without a sound stream.
// On false, a partly written file can be left at host_path.
bool WriteAvi(const std::string& host_path, const AviSpec& spec, int frames,
              const std::function<void(int, std::vector<uint32_t>&)>& draw, const std::vector<int16_t>& sound,
              std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The sound settings are checked even when there is no sound, since the channel count is a
    // divisor further down.
    if (spec.width < 2 || spec.height < 2 || spec.width > kMaxSide || spec.height > kMaxSide || spec.fps <= 0 ||
        frames <= 0 || spec.sound_channels < 1 || spec.sound_channels > 2 || spec.sound_rate <= 0)
        return fail("bad video settings");
    Output out;
    if (avformat_alloc_output_context2(&out.oc, nullptr, "avi", host_path.c_str()) < 0 || !out.oc)
        return fail("no AVI muxer");
    out.oc->flags |= AVFMT_FLAG_BITEXACT;
    const bool lossless = spec.codec == Codec::Lossless;
    const AVCodec* codec = avcodec_find_encoder(lossless ? AV_CODEC_ID_FFV1 : AV_CODEC_ID_MPEG4);
    if (!codec) return fail("no encoder");
    AVStream* vs = avformat_new_stream(out.oc, nullptr);
    out.enc = avcodec_alloc_context3(codec);
    if (!vs || !out.enc) return fail("out of memory");
    AVCodecContext* enc = out.enc;
    enc->width = spec.width;
    enc->height = spec.height;
    enc->time_base = AVRational{1, spec.fps};
    enc->framerate = AVRational{spec.fps, 1};
    // The lossless format takes the drawn 32-bit words as they are; the other needs the conversion
    // in ToYuv420.
    enc->pix_fmt = lossless ? AV_PIX_FMT_0RGB32 : AV_PIX_FMT_YUV420P;
    // One thread, bit-exact flags and the fixed DCT choices below keep the encoded bytes from
    // depending on the machine's processor.
    enc->thread_count = 1;
    enc->flags |= AV_CODEC_FLAG_BITEXACT;
    if (!lossless) {
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        // Constant quality instead of a bit rate: a lower number is better, and values outside 2
        // to 31 are pulled into that range.
        enc->global_quality = FF_QP2LAMBDA * std::clamp(spec.quality, 2, 31);
        // A key frame at least once a second.
        enc->gop_size = spec.fps;
        // Without B-frames, pictures are stored in the order they are shown.
        enc->max_b_frames = 0;
        enc->dct_algo = FF_DCT_INT;
        enc->idct_algo = FF_IDCT_SIMPLE;
    }
    // Has to be decided before avcodec_open2, which is where the encoder produces its headers.
    if (out.oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(enc, codec, nullptr);
    if (r < 0) return fail("encoder refused: " + AvError(r));
    // Done after opening, so that the stream also receives the header data the encoder made.
    avcodec_parameters_from_context(vs->codecpar, enc);
    vs->time_base = enc->time_base;
    AVStream* as = nullptr;
    if (!sound.empty()) {
        as = avformat_new_stream(out.oc, nullptr);
        if (!as) return fail("out of memory");
        AVCodecParameters* p = as->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_PCM_S16LE;
        p->sample_rate = spec.sound_rate;
        av_channel_layout_default(&p->ch_layout, spec.sound_channels);
        p->format = AV_SAMPLE_FMT_S16;
        p->bits_per_coded_sample = 16;
        // Bytes for one sample of all channels: 4 for stereo.
        p->block_align = 2 * spec.sound_channels;
        p->bit_rate = int64_t(spec.sound_rate) * 16 * spec.sound_channels;
        as->time_base = AVRational{1, spec.sound_rate};
    }
    r = avio_open(&out.oc->pb, host_path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return fail("cannot write " + host_path + ": " + AvError(r));
    out.opened = true;
    // Both streams must exist by now, as the header describes them. The muxer may also change
    // their time bases here, which is why packets are rescaled later.
    r = avformat_write_header(out.oc, nullptr);
    if (r < 0) return fail("header: " + AvError(r));

    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    if (!out.frame || !out.packet) return fail("out of memory");
    out.frame->format = enc->pix_fmt;
    out.frame->width = spec.width;
    out.frame->height = spec.height;
    // Uses the format and size set just above to choose the buffers.
    if (av_frame_get_buffer(out.frame, 0) < 0) return fail("out of memory");

    // Moves finished packets from the encoder to the file. The loop stops when the encoder wants
    // more input or, after the flush, has no more.
    auto drain = [&]() {
        while (avcodec_receive_packet(enc, out.packet) == 0) {
            // From one tick per frame to whatever time base the muxer settled on.
            av_packet_rescale_ts(out.packet, enc->time_base, vs->time_base);
            out.packet->stream_index = vs->index;
            // Takes over the packet's data and leaves the packet blank, so the same one can be
            // used again.
            if (av_interleaved_write_frame(out.oc, out.packet) < 0) return false;
        }
        return true;
    };
    // A sample frame is one sample for each channel; an incomplete one at the end is dropped.
    const size_t sound_frames = sound.size() / size_t(spec.sound_channels);
    size_t sound_written = 0;
    // Writes the sound from sound_written up to sample frame until as one packet. With no stream,
    // or nothing new to write, it succeeds without doing anything, so it can be called after each
    // picture even when the sound is shorter.
    auto write_sound_until = [&](size_t until) {
        until = std::min(until, sound_frames);
        if (!as || until <= sound_written) return true;
        const size_t n = until - sound_written;
        AVPacket* p = av_packet_alloc();
        if (!p || av_new_packet(p, int(n * size_t(spec.sound_channels) * 2)) < 0) {
            av_packet_free(&p);
            return false;
        }
        for (size_t i = 0; i < n * size_t(spec.sound_channels); ++i) {
            const uint16_t v = uint16_t(sound[sound_written * size_t(spec.sound_channels) + i]);
            // Low byte first, as PCM_S16LE requires, whatever the processor's own order.
            p->data[2 * i] = uint8_t(v), p->data[2 * i + 1] = uint8_t(v >> 8);
        }
        // Time is counted in sample frames, so the start position is itself the timestamp.
        p->pts = p->dts = int64_t(sound_written);
        p->duration = int64_t(n);
        p->stream_index = as->index;
        av_packet_rescale_ts(p, AVRational{1, spec.sound_rate}, as->time_base);
        const bool ok = av_interleaved_write_frame(out.oc, p) >= 0;
        av_packet_free(&p);
        sound_written = until;
        return ok;
    };

    std::vector<uint32_t> pixels(size_t(spec.width) * size_t(spec.height));
    for (int i = 0; i < frames; ++i) {
        // draw starts from opaque black each time and does not see the previous picture. It must
        // leave the vector at width * height pixels, as the copying below indexes it by those
        // sizes.
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        draw(i, pixels);
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a new one in that case, so the earlier picture is not overwritten.
        if (av_frame_make_writable(out.frame) < 0) return fail("out of memory");
        if (lossless) {
            // Copied row by row because the frame's rows may be padded beyond width * 4 bytes.
            for (int y = 0; y < spec.height; ++y)
                std::memcpy(out.frame->data[0] + y * out.frame->linesize[0], &pixels[size_t(y) * size_t(spec.width)],
                            size_t(spec.width) * 4);
        } else {
            ToYuv420(pixels, spec.width, spec.height, out.frame);
        }
        out.frame->pts = i;
        out.frame->quality = enc->global_quality;
        if (avcodec_send_frame(enc, out.frame) < 0 || !drain()) return fail("encoding failed");
        // Sound keeps pace with the pictures. The target is worked out from the start each time,
        // so rounding does not add up: 44100 Hz at 24 frames a second gives 1837, then 3675, not
        // 3674.
        if (!write_sound_until(size_t(int64_t(i + 1) * spec.sound_rate / spec.fps))) return fail("sound failed");
    }
    // A null frame tells the encoder that no more will come, and drain then writes the packets it
    // still held.
    if (avcodec_send_frame(enc, nullptr) < 0 || !drain()) return fail("encoding failed");
    // Sound that lasts longer than the pictures is written in full after them.
    if (!write_sound_until(sound_frames)) return fail("sound failed");
    // Must come after the last packet of both streams, as it completes the file's index and
    // header.
    if (av_write_trailer(out.oc) < 0) return fail("trailer failed");
    return true;
}

}  // namespace platform::video
