// The key decoder on any stream of reads: characters (Escape and sequence bytes most of all), keys
// curses decoded, pauses and flushes, with a terminal description that binds keys to any
// sequences. It never crashes, a flush leaves nothing held, and every key it gives is a key text:
// one non-zero byte, or a zero byte and a non-zero scan code. A sequence read whole gives what
// DecodeSequence says of it, after any garbage, once the decoder has been flushed.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/fuzz_reader.h"
#include "terminal_text/key_decoder.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

using Reader = duv::testing::FuzzReader;

// The bytes sequences are made of, more often than chance would give them.
int SequenceByte(std::uint8_t b) {
  static constexpr char kBytes[] = "\x1b[O;0123456789~$^@ABCDEFGHPQRSZabcdpqrsuxyjkmno\r\x7f";
  return static_cast<unsigned char>(kBytes[b % (sizeof(kBytes) - 1)]);
}

// What one read or one flush gives: at most a held Escape, an Escape and one key.
void CheckKeys(const std::vector<std::string>& keys) {
  Check(keys.size() <= 3);
  for (const std::string& key : keys) {
    if (key.size() == 1) {
      Check(key[0] != '\0');
    } else {
      Check(key.size() == 2 && key[0] == '\0' && key[1] != '\0');
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  // A description binding a few keys curses decodes to sequences of any kind.
  std::vector<duv::BoundKey> bound;
  for (int n = in.Byte() % 4; n > 0; --n) {
    const auto key =
        static_cast<duv::CursesKey>(in.Byte() % (static_cast<int>(duv::CursesKey::kNotAKey) + 1));
    bound.push_back({{true, in.Byte(), key}, in.Text()});
  }
  const duv::TerminalKeyCodes codes = duv::KeyCodesOf([](const std::string&) { return 0; }, bound);
  for (const duv::BoundKey& b : bound) {
    const std::string key = duv::DecodeKey(b.event, codes);
    if (!key.empty()) CheckKeys({key});
  }

  duv::KeyDecoder decoder(codes);
  while (in.size > 0) {
    const std::uint8_t op = in.Byte();
    const auto waited = std::chrono::milliseconds(op & 0x80 ? 50 : op & 3);
    std::vector<std::string> keys;
    switch ((op >> 2) % 8) {
      case 0:
      case 1:
      case 2:
        keys = decoder.Feed({false, SequenceByte(in.Byte())}, waited);
        break;
      case 3:
        keys = decoder.Feed({false, in.Byte() | (in.Byte() & 0x0F) << 8}, waited);
        break;
      case 4: {
        const auto key =
            static_cast<duv::CursesKey>(in.Byte() % (static_cast<int>(duv::CursesKey::kNotAKey) + 1));
        keys = decoder.Feed({true, in.Byte(), key}, waited);
        break;
      }
      case 5:
        keys = decoder.Flush();
        Check(!decoder.pending());
        break;
      case 6: {
        // A whole sequence after a flush decodes as DecodeSequence says.
        CheckKeys(decoder.Flush());
        std::string seq = "\x1b";
        seq += in.Byte() & 1 ? '[' : 'O';
        for (int n = in.Byte() % 5; n > 0; --n) seq += static_cast<char>(SequenceByte(in.Byte()));
        seq += static_cast<char>(0x40 + in.Byte() % 0x3F);
        const std::string expected = duv::DecodeSequence(seq);
        std::vector<std::string> got;
        for (char c : seq) {
          std::vector<std::string> step = decoder.Feed({false, static_cast<unsigned char>(c)});
          CheckKeys(step);
          got.insert(got.end(), step.begin(), step.end());
        }
        if (!expected.empty() && !decoder.pending()) Check(got.size() == 1 && got[0] == expected);
        break;
      }
      default:
        if (std::string key = duv::DecodeSequence(in.Text()); !key.empty()) keys = {key};
        break;
    }
    CheckKeys(keys);
  }
  CheckKeys(decoder.Flush());
  Check(!decoder.pending());
  return 0;
}
