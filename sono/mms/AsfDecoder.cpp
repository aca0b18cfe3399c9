/*
 * Decodes an ASF audio stream, read forward-only from a ByteSource, into interleaved 16-bit PCM in
 * mono or stereo. OpenAsfDecoder creates the decoder and calls Open. Open sets up a custom
 * libavformat reader that pulls bytes through ReadPacket, picks the best audio stream and opens
 * its codec. Read copies samples out of pending_. When pending_ runs dry, Refill reads packets,
 * feeds the codec and has Convert turn each decoded frame into pending_.
 */
#include "sono/mms/AsfDecoder.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "sono/core/PcmMix.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace sono::mms {

namespace {

// Size of the read buffer handed to avio. Once avio_alloc_context succeeds, io_ owns the buffer
// and IoCloser frees it.
constexpr int kIoBufferSize = 32768;
// A header larger than this is not a radio stream's.
constexpr int64_t kMaxProbe = 1 << 20;

struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct IoCloser {
  void operator()(AVIOContext* io) const {
    // The buffer freed is whichever one the context holds at the end, since avio may replace the
    // one it was given.
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct FrameCloser {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

int16_t ToInt16(float value) {
  // A damaged frame can decode to NaN: it plays as silence.
  if (std::isnan(value)) return 0;
  // For example, 0.5 gives round(16383.5) = 16384, and 1.2 gives 39320.4, which is clamped to
  // 32767.
  const float scaled = std::round(value * 32767.0f);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// One sample of any format the WMA decoders produce, as 16-bit.
int16_t SampleAt(const AVFrame& frame, int channel, int index, int channels) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const uint8_t* plane = planar ? frame.extended_data[channel] : frame.extended_data[0];
  // Planar frames keep each channel in its own plane. Packed frames interleave, so stereo sample 3
  // of channel 1 sits at 3 * 2 + 1 = 7.
  const int at = planar ? index : index * channels + channel;
  // Mapping to the packed format lets one case serve both layouts, such as FLTP and FLT.
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT: return ToInt16(reinterpret_cast<const float*>(plane)[at]);
    case AV_SAMPLE_FMT_DBL: {
      // Clipped first: a double beyond the float range has no float value.
      const double value = reinterpret_cast<const double*>(plane)[at];
      return ToInt16(static_cast<float>(std::clamp(value, -2.0, 2.0)));
    }
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(plane)[at];
    // Keeps the upper 16 bits, so 0x12345678 gives 0x1234.
    case AV_SAMPLE_FMT_S32: return static_cast<int16_t>(reinterpret_cast<const int32_t*>(plane)[at] >> 16);
    // Unsigned 8-bit samples are centred on 128, so 0 gives -32768 and 255 gives 32512.
    case AV_SAMPLE_FMT_U8: return static_cast<int16_t>((plane[at] - 128) << 8);
    default: return 0;
  }
}

class AsfDecoder final : public Decoder {
 public:
  AsfDecoder(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {}

  bool Open(std::string& title) {
    uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) return false;
    // Passing this as the opaque pointer lets the static ReadPacket reach source_. There is no
    // write or seek callback.
    io_.reset(avio_alloc_context(buffer, kIoBufferSize, 0, this, &AsfDecoder::ReadPacket, nullptr, nullptr));
    if (!io_) {
      av_free(buffer);
      return false;
    }
    io_->seekable = 0;
    AVFormatContext* context = avformat_alloc_context();
    // On this and every later failure, the members already set are released by their deleters when
    // the decoder is destroyed.
    if (!context) return false;
    context->pb = io_.get();
    // With custom IO, avformat_close_input leaves pb alone, because io_ owns it.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    context->probesize = kMaxProbe;
    const AVInputFormat* asf = av_find_input_format("asf");
    // On failure the context is freed by the call itself.
    if (!asf || avformat_open_input(&context, nullptr, asf, nullptr) < 0) return false;
    format_.reset(context);
    stream_ = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream_ < 0) return false;
    const AVCodecParameters* parameters = context->streams[stream_]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    codec_.reset(avcodec_alloc_context3(codec));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), parameters) < 0 ||
        avcodec_open2(codec_.get(), codec, nullptr) < 0) {
      return false;
    }
    inChannels_ = codec_->ch_layout.nb_channels;
    // A zero rate or channel count would leave Read dividing by format.channels = 0 and a format
    // with no rate.
    if (inChannels_ < 1 || codec_->sample_rate <= 0) return false;
    format.rate = static_cast<uint32_t>(codec_->sample_rate);
    // Inputs with more than two channels are passed through ConvertChannels to stereo.
    format.channels = inChannels_ >= 2 ? 2 : 1;
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!frame_ || !packet_) return false;
    if (const AVDictionaryEntry* entry = av_dict_get(context->metadata, "title", nullptr, 0)) title = entry->value;
    return true;
  }

  PcmFormat Format() const override { return format; }
  // Length is reported as -1 and Seek always fails, since the input only goes forward.
  int64_t LengthFrames() const override { return -1; }
  bool Seek(uint64_t) override { return false; }

  size_t Read(int16_t* out, size_t maxFrames) override {
    size_t written = 0;
    while (written < maxFrames) {
      if (offset_ == pending_.size()) {
        if (!Refill()) break;
        continue;
      }
      // Copies whole frames only. For example, with maxFrames 1024, written 1000, 4096 stereo
      // samples pending and offset 4000, it copies min(24, 48) = 24 frames.
      const size_t frames = std::min(maxFrames - written, (pending_.size() - offset_) / format.channels);
      std::copy_n(pending_.begin() + static_cast<ptrdiff_t>(offset_), frames * format.channels,
                  out + written * format.channels);
      offset_ += frames * format.channels;
      written += frames;
    }
    return written;
  }

  PcmFormat format;

 private:
  static int ReadPacket(void* self, uint8_t* buffer, int size) {
    auto* decoder = static_cast<AsfDecoder*>(self);
    const size_t got = decoder->source_->Read(buffer, static_cast<size_t>(size));
    // A read that returns nothing is reported as end of stream.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
  }

  // Decodes the next frame into pending_; false at the end or on an error.
  bool Refill() {
    pending_.clear();
    offset_ = 0;
    while (!finished_) {
      // Frames already decoded are taken before any new packet is sent, because one packet can
      // yield several frames.
      const int received = avcodec_receive_frame(codec_.get(), frame_.get());
      if (received == 0) {
        Convert();
        av_frame_unref(frame_.get());
        // A frame that Convert dropped leaves pending_ empty, so the loop moves on.
        if (!pending_.empty()) return true;
        continue;
      }
      // Any other result, including AVERROR_EOF once draining ends, stops decoding for good.
      if (received != AVERROR(EAGAIN)) {
        finished_ = true;
        break;
      }
      if (draining_) {
        finished_ = true;
        break;
      }
      const int read = av_read_frame(format_.get(), packet_.get());
      if (read < 0) {
        draining_ = true;
        // A null packet puts the codec into draining, so it returns its buffered frames and then
        // AVERROR_EOF.
        avcodec_send_packet(codec_.get(), nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) {
        // A damaged packet is skipped; the next one may decode.
        avcodec_send_packet(codec_.get(), packet_.get());
      }
      // The packet is unreferenced whether or not it was sent, so packet_ can be reused.
      av_packet_unref(packet_.get());
    }
    return false;
  }

  void Convert() {
    const AVFrame& frame = *frame_;
    // The decoder's channel count is fixed by the header; a frame that
    // disagrees is dropped rather than misread.
    if (frame.ch_layout.nb_channels != inChannels_ || frame.nb_samples <= 0) return;
    const auto count = static_cast<size_t>(frame.nb_samples);
    // For example, 1024 stereo samples need 2048 entries.
    std::vector<int16_t> interleaved(count * static_cast<size_t>(inChannels_));
    for (int i = 0; i < frame.nb_samples; ++i) {
      for (int c = 0; c < inChannels_; ++c) {
        interleaved[static_cast<size_t>(i) * static_cast<size_t>(inChannels_) + static_cast<size_t>(c)] =
            SampleAt(frame, c, i, inChannels_);
      }
    }
    pending_.resize(count * format.channels);
    ConvertChannels(interleaved.data(), static_cast<unsigned>(inChannels_), pending_.data(), format.channels, count);
  }

  // Members are destroyed in reverse order, so the packet, frame, codec and format context go
  // before io_ (which the format context reads through), and source_ goes last.
  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<AVIOContext, IoCloser> io_;
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecCloser> codec_;
  std::unique_ptr<AVFrame, FrameCloser> frame_;
  std::unique_ptr<AVPacket, PacketCloser> packet_;
  int stream_ = -1;
  int inChannels_ = 0;
  std::vector<int16_t> pending_;
  size_t offset_ = 0;
  bool draining_ = false;
  bool finished_ = false;
};

}  // namespace

AsfOpenResult OpenAsfDecoder(std::unique_ptr<ByteSource> source) {
  AsfOpenResult result;
  // A null source gives a result with no decoder.
  if (!source) return result;
  // A damaged stream is reported through the result, not on the console.
  static std::once_flag quiet;
  // The log level is global to the process, so it is set once, even with several threads.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  auto decoder = std::make_unique<AsfDecoder>(std::move(source));
  // If Open fails, the partly opened decoder is destroyed here and result.decoder stays empty.
  if (decoder->Open(result.title)) result.decoder = std::move(decoder);
  return result;
}

}  // namespace sono::mms
