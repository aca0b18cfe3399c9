// Figures for the engine's costs, printed rather than asserted:
//   1. decoding a file into memory through a channel with five equalizer
//      bands, against decoding it alone, and against the same channel
//      without bands (what the bands themselves cost);
//   2. CPU time per second of audio while playing on "No sound", against
//      the engine started with nothing to play;
//   3. time from creating a stream to playing it;
//   4. the position on "No sound" against the wall-clock time played;
//   5. time to free a playing stream (its file is closed on return);
//   6. decoding a chained Ogg Vorbis file, its links at two rates, against
//      a single-stream one of the same length;
//   7. the largest step between neighbouring samples where the chain's
//      links meet, decoded as radio is (a stream that cannot seek), against
//      the largest step inside its links;
//   8. opening an Ogg Vorbis file that ends in many megabytes of zeros,
//      against reading the file once;
//   9. opening a chain of 2,000 links, against the same audio as one stream.
// Usage: sono_engine_bench <file.mp3> [<chain.ogg> <single.ogg>
//                                      [<zeros.ogg> <chain2000.ogg> <one2000.ogg>]]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "bench/BenchRow.h"
#include "sono/core/ByteSource.h"
#include "sono/core/Decoder.h"
#include "sono/engine/Engine.h"

namespace {

using namespace std::chrono_literals;

// How long the CPU is watched, playing and idle.
constexpr std::chrono::duration<double> kWindow = 3s;

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Takes everything at once, like an output that never waits.
class SinkStream final : public sono::OutputStream {
 public:
  size_t Queue(const int16_t*, size_t frames) override {
    queued_ += frames;
    return frames;
  }
  uint64_t PlayedFrames() override { return queued_; }
  uint64_t QueuedFrames() override { return queued_; }
  void SetPaused(bool) override {}
  void Reset() override { queued_ = 0; }

 private:
  uint64_t queued_ = 0;
};

class SinkDevice final : public sono::OutputDevice {
 public:
  std::string Description() const override { return "Sink"; }
  std::unique_ptr<sono::OutputStream> Open(const sono::PcmFormat&) override { return std::make_unique<SinkStream>(); }
  bool SetVolume(int) override { return true; }
  int Volume() const override { return 100; }
};

double PlainDecode(const char* path) {
  const double start = CpuSeconds();
  auto decoder = sono::OpenStreamDecoder(path);
  if (!decoder) return -1;
  std::vector<int16_t> buffer(4096 * 2);
  while (decoder->Read(buffer.data(), 4096) > 0) {
  }
  return CpuSeconds() - start;
}

// Wall-clock seconds of the best of ten runs: other work on the machine
// only ever adds time, and an open of a few milliseconds varies by as much
// between runs.
template <typename Work>
double BestWallSeconds(Work work) {
  double best = 1e9;
  for (int run = 0; run < 10; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!work()) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

double OpenSeconds(const char* path) {
  return BestWallSeconds([&] { return sono::OpenStreamDecoder(path) != nullptr; });
}

double ReadOnceSeconds(const char* path) {
  return BestWallSeconds([&] {
    auto source = sono::OpenFileSource(path);
    if (!source) return false;
    std::vector<char> buffer(65536);
    while (source->Read(buffer.data(), buffer.size()) > 0) {
    }
    return true;
  });
}

double BestPlainDecode(const char* path) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) best = std::min(best, PlainDecode(path));
  return best;
}

// The chain decoded as radio sends it: its largest step within `reach`
// frames of where a link ends, and anywhere else. The links are
// `linkSeconds` long, at the rate of the output.
std::pair<int, int> RadioJoinSteps(const char* path, double linkSeconds) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto decoder = sono::OpenStreamDecoder(sono::OpenMemorySource(std::move(bytes), false));
  if (!decoder) return {-1, -1};
  const unsigned channels = decoder->Format().channels;
  const auto linkFrames = static_cast<size_t>(linkSeconds * decoder->Format().rate);
  constexpr size_t kReach = 4096;
  std::vector<int16_t> block(4096 * channels), previous(channels);
  int join = 0, inside = 0;
  size_t at = 0;
  for (size_t got; (got = decoder->Read(block.data(), 4096)) > 0;) {
    for (size_t f = 0; f < got; ++f, ++at) {
      for (unsigned c = 0; c < channels; ++c) {
        const int16_t sample = block[f * channels + c];
        if (at > 0) {
          const int step = std::abs(sample - previous[c]);
          const size_t fromJoin = at % linkFrames;
          const bool nearJoin = at >= linkFrames && (fromJoin < kReach || linkFrames - fromJoin < kReach);
          int& largest = nearJoin ? join : inside;
          largest = std::max(largest, step);
        }
        previous[c] = sample;
      }
    }
  }
  return {join, inside};
}

double EngineDecode(const char* path, bool equalizer) {
  sono::Engine engine;
  engine.Init(std::make_unique<SinkDevice>());
  const double start = CpuSeconds();
  const uint32_t channel = engine.CreateChannel(sono::ChannelKind::kStream, sono::OpenStreamDecoder(path));
  if (channel == 0) return -1;
  const std::vector<float> centres =
      equalizer ? std::vector<float>{80.0f, 298.57f, 1114.3f, 4158.73f, 15520.95f} : std::vector<float>{};
  for (float centre : centres) {
    const uint32_t fx = engine.SetEffect(channel, sono::Engine::kParametricEq, 1);
    engine.SetEffectParameters(fx, {centre, 11.4f, 6.0f});
  }
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  engine.SetSync(channel, sono::kSyncEnd, [&](uint32_t, uint32_t, const char*) {
    std::lock_guard lock(mutex);
    done = true;
    ended.notify_all();
  });
  engine.Play(channel, false);
  std::unique_lock lock(mutex);
  ended.wait(lock, [&] { return done; });
  return CpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4 && argc != 7) {
    std::fprintf(stderr, "usage: %s <file.mp3> [<chain.ogg> <single.ogg> [<zeros.ogg> <chain2000.ogg> <one2000.ogg>]]\n",
                 argv[0]);
    return 2;
  }
  if (argc == 7) {
    const double zeros = OpenSeconds(argv[4]);
    const double once = ReadOnceSeconds(argv[4]);
    std::printf("open 30 s of Ogg followed by 20 MB of zeros: %.2f ms; read the file once: %.2f ms\n", zeros * 1000,
                once * 1000);
    PrintBenchRow("Ogg open: 30 s then 20 MB of zeros vs reading the file once (goal 2)", zeros * 1000, once * 1000,
                  "ms");
    const double links = OpenSeconds(argv[5]);
    const double one = OpenSeconds(argv[6]);
    std::printf("open a 2,000-link chain: %.2f ms; the same audio as one stream: %.2f ms\n", links * 1000, one * 1000);
    PrintBenchRow("Ogg open: 2,000-link chain vs one stream as long", links * 1000, one * 1000, "ms");
  }
  if (argc >= 4) {
    const double chain = BestPlainDecode(argv[2]);
    const double single = BestPlainDecode(argv[3]);
    std::printf("decode a chained Ogg file: %.3f s CPU; a single stream as long: %.3f s CPU\n", chain, single);
    PrintBenchRow("engine decode: chained Ogg (3 links, 2 rates) vs single stream", chain * 1000, single * 1000,
                  "ms CPU");
    const auto [join, inside] = RadioJoinSteps(argv[2], 20);
    std::printf("radio: largest step where links meet %d, inside the links %d\n", join, inside);
    PrintBenchRow("radio rate-change join: largest step vs inside the links", join, inside, "sample");
  }
  const char* path = argv[1];
  // The best of a few runs: other work on the machine only ever adds time.
  double plain = 1e9;
  double engine = 1e9;
  double bare = 1e9;
  for (int run = 0; run < 3; ++run) {
    plain = std::min(plain, PlainDecode(path));
    engine = std::min(engine, EngineDecode(path, true));
    bare = std::min(bare, EngineDecode(path, false));
  }
  if (plain < 0 || engine < 0 || bare < 0) {
    std::fprintf(stderr, "cannot decode %s\n", path);
    return 1;
  }
  std::printf("decode alone: %.3f s CPU; through a channel: %.3f s CPU; with 5 EQ bands: %.3f s CPU "
              "(%.2fx decoding alone, %.2fx the channel without bands)\n",
              plain, bare, engine, engine / plain, engine / bare);
  PrintBenchRow("engine decode: 5 EQ bands vs plain decode", engine * 1000, plain * 1000, "ms CPU");
  PrintBenchRow("engine decode: 5 EQ bands vs no bands", engine * 1000, bare * 1000, "ms CPU");

  sono::Engine player;
  player.Init(sono::MakeNullOutputDevice());
  const double idleBefore = CpuSeconds();
  std::this_thread::sleep_for(kWindow);
  const double idle = (CpuSeconds() - idleBefore) / kWindow.count() * 100;
  const auto before = std::chrono::steady_clock::now();
  const uint32_t channel = player.CreateChannel(sono::ChannelKind::kStream, sono::OpenStreamDecoder(path));
  player.Play(channel, false);
  const double startMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
  std::printf("create and play: %.2f ms\n", startMs);

  const double cpuBefore = CpuSeconds();
  std::this_thread::sleep_for(kWindow);
  const double cpu = (CpuSeconds() - cpuBefore) / kWindow.count() * 100;
  std::printf("playing on \"No sound\": %.3f%% of one core; idle: %.3f%%\n", cpu, idle);
  PrintBenchRow("engine CPU, native: playing vs idle (% of a core)", cpu, idle, "%");
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
  const double played = player.BytesToSeconds(channel, player.Position(channel));
  std::printf("position after %.3f s of wall time: %.3f s (%+.1f ms)\n", wall, played, (played - wall) * 1000);
  PrintBenchRow("engine \"No sound\" position vs wall clock", played, wall, "s");

  const auto timeFree = [&](uint32_t handle) {
    const auto freeing = std::chrono::steady_clock::now();
    player.Free(handle, sono::ChannelKind::kStream);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - freeing).count();
  };
  const double playingMs = timeFree(channel);
  const double stoppedMs =
      timeFree(player.CreateChannel(sono::ChannelKind::kStream, sono::OpenStreamDecoder(path)));
  std::printf("free a playing stream: %.2f ms; a stream never played: %.2f ms\n", playingMs, stoppedMs);
  PrintBenchRow("engine free: playing vs never played stream", playingMs, stoppedMs, "ms");
  return 0;
}
