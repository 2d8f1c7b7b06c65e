// Playlist render benchmark: ten 3-minute MP3 files, each cross-fading into the next over 5 s, rendered
// through a decoding mixer to memory. Measured as a whole process (this program run again with "--work"),
// as are the references: ffmpeg decoding the same files in sequence to its null muxer with nothing else
// (the limit, the target's reference), and ffmpeg decoding and cross-fading them (acrossfade). Medians of
// three runs each: CPU time and peak memory. The memory floor beside them: this program (the same libraries
// loaded) opening and decoding one of the files with FFmpeg's own calls and nothing else.

#include "../common/bench_process.h"
#include "platform/soundlib/soundlib.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


namespace {


constexpr int kFiles = 10;
constexpr int kRate = 44100;
constexpr double kFade = 5.0;


// How far ahead of its start the next item is opened: as the player's preload, a moment before the mix.
constexpr double kOpenAhead = 1.0;

// Opens item `i` and queues it at mixer frame `at` with its fades as envelopes; its length in mixer bytes.
std::int64_t queueItem(sl::Handle mixer, const std::string &file, int i, std::int64_t at)
{
    using namespace sl;
    const Handle s = streamCreateFile(file, 0, 0, StreamFlag::Decode | StreamFlag::Float | StreamFlag::AsyncFile);
    if (!s) {
        std::fprintf(stderr, "open %s: %s\n", file.c_str(), errorName(lastError()));
        std::exit(1);
    }
    ChannelInfo info;
    channelInfo(s, info);
    const std::int64_t len = channelLength(s) / (info.channels * 4) * 8; // in mixer bytes (same rate)
    const std::int64_t fadeBytes = std::int64_t(kFade * kRate) * 8;
    mixerAddChannel(mixer, s, {SourceFlag::AutoFree | SourceFlag::NoRampIn, 0, 0, at * 8});
    std::vector<EnvelopeNode> env;
    env.push_back({0, i == 0 ? 1.0f : 0.0f});
    env.push_back({fadeBytes, 1.0f});
    env.push_back({len - fadeBytes, 1.0f});
    env.push_back({len, i == kFiles - 1 ? 1.0f : 0.0f});
    mixerSetEnvelope(s, env);
    return len;
}

// Our render: each item opened a moment before its start, at its exact frame; an ended item is freed by the
// library (auto-free), so two items decode at once only during a cross-fade.
std::int64_t renderOurs(const std::vector<std::string> &files)
{
    using namespace sl;
    const Handle mixer = mixerCreate(kRate, 2, StreamFlag::Decode | StreamFlag::Float | StreamFlag::MixerEnd);
    const std::int64_t fadeFrames = std::int64_t(kFade * kRate);
    const auto ahead = std::int64_t(kOpenAhead * kRate);
    std::int64_t nextStart = 0; // mixer frame of the next item
    int next = 0;
    std::vector<float> block(8192 * 2);
    std::int64_t frames = 0;
    double check = 0;
    for (;;) {
        while (next < kFiles && nextStart - frames <= ahead) {
            nextStart += queueItem(mixer, files[next], next, nextStart) / 8 - fadeFrames;
            ++next;
        }
        const std::int64_t got = channelGetData(mixer, block.data(), std::uint32_t(block.size() * 4));
        if (got <= 0)
            break;
        frames += got / 8;
        check += block[0];
    }
    channelFree(mixer);
    if (std::isnan(check))
        std::fprintf(stderr, "render produced NaN\n");
    return frames;
}

// FFmpeg alone: one file opened as any program opens it, every packet decoded; 0 when it decoded audio.
int decodeOneFile(const std::string &file)
{
    av_log_set_level(AV_LOG_ERROR); // as the ffmpeg references run
    AVFormatContext *fmt = nullptr;
    if (avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0)
        return 1;
    const AVCodec *codec = nullptr;
    const int stream = avformat_find_stream_info(fmt, nullptr) < 0
                           ? -1
                           : av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext *ctx = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    std::int64_t samples = 0;
    if (ctx && pkt && frame && avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar) >= 0
        && avcodec_open2(ctx, codec, nullptr) >= 0) {
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == stream && avcodec_send_packet(ctx, pkt) >= 0)
                while (avcodec_receive_frame(ctx, frame) >= 0)
                    samples += frame->nb_samples;
            av_packet_unref(pkt);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return samples > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const bool work = argc > 1 && std::string(argv[1]) == "--work";
    const bool floorMode = argc > 1 && std::string(argv[1]) == "--floor";
    const std::string dir = argc > 1 + int(work || floorMode) ? argv[1 + int(work || floorMode)]
                                                          : orvanta::bench::programFolder() + "/bench-data";
    const auto files = orvanta::bench::makeToneMp3s(dir, kFiles, 180);
    if (floorMode)
        return decodeOneFile(files.front());
    if (work) {
        const std::int64_t frames = renderOurs(files);
        return frames > std::int64_t(kFiles) * 170 * kRate ? 0 : 1;
    }

    std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error"};
    for (const auto &f : files) {
        args.push_back("-i");
        args.push_back(f);
    }
    std::string graph;
    for (int i = 1; i < kFiles; ++i) {
        graph += (i == 1 ? "[0]" : "[a" + std::to_string(i - 1) + "]") + std::string("[") + std::to_string(i) + "]";
        graph += "acrossfade=d=" + std::to_string(int(kFade));
        if (i < kFiles - 1)
            graph += "[a" + std::to_string(i) + "];";
    }
    args.insert(args.end(), {"-filter_complex", graph, "-f", "null", "-"});
    const auto costs = orvanta::bench::mediansByTurns(3, {{orvanta::bench::selfPath(), "--work", dir},
                                                          orvanta::bench::ffmpegDecodeInSequence(files), args,
                                                          {orvanta::bench::selfPath(), "--floor", dir}});
    const auto &ours = costs[0], &limit = costs[1], &xfade = costs[2], &floorRun = costs[3];
    if (ours.exitCode != 0 || limit.exitCode != 0 || xfade.exitCode != 0 || floorRun.exitCode != 0) {
        std::fprintf(stderr, "a run failed (ours %d, ffmpeg decode %d, ffmpeg acrossfade %d, floor %d)\n",
                     ours.exitCode, limit.exitCode, xfade.exitCode, floorRun.exitCode);
        return 1;
    }

    const double ratio = ours.cpu / limit.cpu;
    std::printf("ten 3-minute MP3s, 5 s cross-fades, whole processes run by turns, medians of 3\n");
    orvanta::bench::printLoad();
    std::printf("soundlib render:          %.3f CPU-s  peak %.1f MB\n", ours.cpu, ours.peakMb);
    std::printf("ffmpeg decode only:       %.3f CPU-s  peak %.1f MB\n", limit.cpu, limit.peakMb);
    std::printf("ffmpeg acrossfade chain:  %.3f CPU-s  peak %.1f MB\n", xfade.cpu, xfade.peakMb);
    std::printf("ratio: %.2f x ffmpeg decode only (target <= 1.00); %.2f x ffmpeg acrossfade\n", ratio, ours.cpu / xfade.cpu);
    // The memory target follows the floor measured here: a fixed figure would move with the libraries' own
    // resident size on each machine.
    const double memTarget = floorRun.peakMb + 2.0;
    std::printf("memory floor: %.1f MB, this program decoding one of the files with FFmpeg alone\n", floorRun.peakMb);
    std::printf("peak memory: %.1f MB, %.1f MB above the floor (target <= floor + 2 = %.1f MB)\n", ours.peakMb,
                ours.peakMb - floorRun.peakMb, memTarget);
    const bool ok = ratio <= 1.00 && ours.peakMb <= memTarget;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
