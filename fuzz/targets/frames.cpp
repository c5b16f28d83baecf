// The receive path: bytes in arbitrary pieces into the frame cutter, each cut frame through
// the body check and the reader of its protocol number. The first frame longer than a piece
// is read the way a handler that pumps messages reads it: the next piece arrives inside its
// handler, and the frame's bytes must be intact afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ReplyReaders.h"
#include "core/FrameBuffer.h"

namespace {

struct Pieces {
  const uint8_t* data;
  size_t size, piece, at = 1;
  bool More() const { return at < size; }
  void Next(TFrameBuffer& buffer) {
    size_t n = std::min(piece, size - at);
    const uint8_t* p = data + at;
    at += n;
    buffer.Append(p, n);
  }
};

struct Sink : IFrameSink {
  Pieces& pieces;
  TFrameBuffer* buffer = nullptr;
  bool reentered = false;
  explicit Sink(Pieces& p) : pieces(p) {}
  void OnFrame(const uint8_t* frame, size_t size) override {
    TBody body;
    try {
      body = TBody::OfFrame(frame, int64_t(size));
    } catch (const EMalformedBody&) {
      std::abort();  // the cutter hands out whole frames only
    }
    if (body.Size + kFrameHeader != size) std::abort();
    if (!reentered && size > pieces.piece && pieces.More()) {
      reentered = true;
      std::vector<uint8_t> copy(frame, frame + size);
      pieces.Next(*buffer);
      if (std::memcmp(copy.data(), frame, size) != 0) std::abort();
    }
    fuzzing::ReadReply(frame[1], body);
  }
  void OnOversizedFrame(uint8_t, uint32_t length) override {
    if (length <= kMaxFrameBody) std::abort();
  }
};

}  // namespace

// The first byte chooses how the rest is split into reads (1 to 256 bytes each), so the
// fuzzer also finds frames that straddle reads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Pieces pieces{data, size, size_t(data[0]) + 1};
  Sink sink(pieces);
  TFrameBuffer buffer(sink);
  sink.buffer = &buffer;
  while (pieces.More()) pieces.Next(buffer);
  return 0;
}
