// Decoding for the waveform through FFmpeg, mixed down to one float channel at the file's own rate.
#include "controls/waveform_peak_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <algorithm>
#include <vector>

namespace orvanta {

namespace {

QString avError(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// Decodes the file's best audio stream with libavcodec and folds it to mono float through
// libswresample; converted samples wait in FPending until read copies them out.
class FfmpegPeakSource final : public WaveformPeakSource
{
public:
    // Frees whatever open managed to allocate, so it also cleans up after an open that failed
    // partway; each FFmpeg free call nulls the member it is given.
    ~FfmpegPeakSource() override
    {
        swr_free(&FSwr);
        av_frame_free(&FFrame);
        av_packet_free(&FPacket);
        avcodec_free_context(&FCodec);
        avformat_close_input(&FFormat);
    }

    bool open(const QString &fileName, QString *error) override
    {
        auto fail = [error](const QString &what) {
            if (error)
                *error = what;
            return false;
        };
        const QByteArray path = QFile::encodeName(fileName);
        int rc = avformat_open_input(&FFormat, path.constData(), nullptr, nullptr);
        if (rc < 0)
            return fail(QStringLiteral("Cannot open %1: %2").arg(fileName, avError(rc)));
        rc = avformat_find_stream_info(FFormat, nullptr);
        if (rc < 0)
            return fail(QStringLiteral("Cannot read %1: %2").arg(fileName, avError(rc)));
        const AVCodec *codec = nullptr;
        // Chooses the audio stream and its decoder together; FStream keeps the index so decodeSome
        // can drop packets from other streams.
        FStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (FStream < 0 || !codec)
            return fail(QStringLiteral("No audio in %1").arg(fileName));
        FCodec = avcodec_alloc_context3(codec);
        if (!FCodec)
            return fail(QStringLiteral("Out of memory"));
        rc = avcodec_parameters_to_context(FCodec, FFormat->streams[FStream]->codecpar);
        if (rc >= 0)
            rc = avcodec_open2(FCodec, codec, nullptr);
        if (rc < 0)
            return fail(QStringLiteral("Cannot decode %1: %2").arg(fileName, avError(rc)));
        if (FCodec->sample_rate <= 0 || FCodec->ch_layout.nb_channels <= 0)
            return fail(QStringLiteral("No sample format in %1").arg(fileName));

        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        // Input and output use the same rate, so the resampler only converts the sample format and
        // folds the channels together.
        rc = swr_alloc_set_opts2(&FSwr, &mono, AV_SAMPLE_FMT_FLT, FCodec->sample_rate, &FCodec->ch_layout,
                                 FCodec->sample_fmt, FCodec->sample_rate, 0, nullptr);
        // Every channel weighs the same in the mix-down, so a signal common to all keeps its level.
        if (rc >= 0) {
            const int channels = FCodec->ch_layout.nb_channels;
            // One output row with equal weights: with 2 channels each weighs 0.5, so left 0.8 and
            // right 0.4 mix to 0.6.
            std::vector<double> matrix(size_t(channels), 1.0 / channels);
            rc = swr_set_matrix(FSwr, matrix.data(), channels);
        }
        if (rc >= 0)
            rc = swr_init(FSwr);
        if (rc < 0)
            return fail(QStringLiteral("Cannot mix down %1: %2").arg(fileName, avError(rc)));
        // The packet and frame are allocated last; a failure here still leaves the codec and
        // resampler for the destructor to free.
        FPacket = av_packet_alloc();
        FFrame = av_frame_alloc();
        if (!FPacket || !FFrame)
            return fail(QStringLiteral("Out of memory"));
        return true;
    }

    int sampleRate() const override { return FCodec ? FCodec->sample_rate : 0; }

    // Serves FPending first and decodes another frame whenever it runs dry. For example, asking
    // for 1000 with 300 pending copies those 300, then a 1152-sample frame supplies 700 and keeps
    // 452 for the next call.
    long long read(float *buffer, long long maxSamples) override
    {
        long long done = 0;
        while (done < maxSamples) {
            if (FPendingPos < FPending.size()) {
                const long long n = std::min<long long>(maxSamples - done, FPending.size() - FPendingPos);
                std::copy_n(FPending.data() + FPendingPos, n, buffer + done);
                FPendingPos += size_t(n);
                done += n;
                continue;
            }
            const int got = decodeSome();
            // An error after some samples were copied returns those samples instead of -1.
            if (got < 0)
                return done > 0 ? done : -1;
            // Zero from decodeSome means the decoder and resampler are both exhausted, so a short
            // count marks the end of the file.
            if (got == 0)
                break;
        }
        return done;
    }

private:
    // Converts the next decoded frame into FPending: its sample count, 0 at the end, -1 on an error.
    int decodeSome()
    {
        // This is only reached once FPending has been used up, so nothing unread is dropped.
        FPending.clear();
        FPendingPos = 0;
        for (;;) {
            // EAGAIN means the decoder wants more input, so the loop feeds packets until a frame,
            // the end, or an error comes out.
            int rc = avcodec_receive_frame(FCodec, FFrame);
            if (rc == 0)
                return convertFrame();
            if (rc == AVERROR_EOF)
                return flushResampler();
            if (rc != AVERROR(EAGAIN))
                return -1;
            // Once the decoder has been drained, nothing more is read from the file; only the
            // resampler's remainder is left.
            if (FDrained)
                return flushResampler();
            rc = av_read_frame(FFormat, FPacket);
            if (rc < 0) {
                // At end of file or on a read error, a null packet puts the decoder into draining,
                // so it gives up its buffered frames and then reports EOF.
                FDrained = true;
                avcodec_send_packet(FCodec, nullptr);
                continue;
            }
            // A packet the decoder refuses (damaged) is skipped, as players do; the rest still counts.
            if (FPacket->stream_index == FStream)
                avcodec_send_packet(FCodec, FPacket);
            // Every packet is unreferenced, including those from other streams, so FPacket can be
            // reused by the next av_read_frame.
            av_packet_unref(FPacket);
        }
    }

    int convertFrame()
    {
        // This bounds what the frame plus the resampler's buffered delay can yield, and sizes
        // FPending before the conversion.
        const int out = swr_get_out_samples(FSwr, FFrame->nb_samples);
        FPending.resize(size_t(std::max(out, 0)));
        uint8_t *dst = reinterpret_cast<uint8_t *>(FPending.data());
        // extended_data covers both planar and packed input; the single output plane is FPending
        // itself.
        const int n = swr_convert(FSwr, &dst, out, const_cast<const uint8_t **>(FFrame->extended_data),
                                  FFrame->nb_samples);
        av_frame_unref(FFrame);
        if (n < 0)
            return -1;
        FPending.resize(size_t(n));
        // Zero output goes back into decodeSome, which clears FPending again and keeps decoding.
        return n > 0 ? n : convertOrNext();
    }

    // A frame may convert to nothing yet (resampler delay); go on decoding then.
    int convertOrNext() { return decodeSome(); }

    // Runs only once. The first call drains what the resampler still holds, and later calls return
    // 0, which read takes as the end.
    int flushResampler()
    {
        if (FFlushed)
            return 0;
        FFlushed = true;
        const int out = swr_get_out_samples(FSwr, 0);
        if (out <= 0)
            return 0;
        FPending.resize(size_t(out));
        uint8_t *dst = reinterpret_cast<uint8_t *>(FPending.data());
        // A null input asks swr_convert to hand over its buffered samples.
        const int n = swr_convert(FSwr, &dst, out, nullptr, 0);
        FPending.resize(size_t(std::max(n, 0)));
        return std::max(n, 0);
    }

    AVFormatContext *FFormat = nullptr;
    AVCodecContext *FCodec = nullptr;
    SwrContext *FSwr = nullptr;
    AVPacket *FPacket = nullptr;
    AVFrame *FFrame = nullptr;
    int FStream = -1;
    // Set once the null packet has been sent, so the file is not read again.
    bool FDrained = false;
    bool FFlushed = false;
    // FPending holds converted mono samples not yet returned, and FPendingPos is the next one to
    // copy.
    std::vector<float> FPending;
    size_t FPendingPos = 0;
};

} // namespace

// Returns an unopened source; open must succeed before sampleRate or read give anything usable.
std::unique_ptr<WaveformPeakSource> makeFfmpegPeakSource()
{
    return std::make_unique<FfmpegPeakSource>();
}

} // namespace orvanta
