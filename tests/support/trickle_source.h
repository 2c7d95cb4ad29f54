// A byte source that hands out at most `step` bytes a read, as a file read in small blocks would:
// the ADI reader must read the same whatever the reads' sizes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "adif/adi_parser.h"

namespace duv::testing {

class Trickle final : public ByteSource {
 public:
  Trickle(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
  std::size_t Size() const override { return text_.size(); }
  std::size_t Read(char* to, std::size_t size) override {
    const std::size_t n = std::min({size, step_, text_.size() - at_});
    text_.copy(to, n, at_);
    at_ += n;
    return n;
  }
  void Rewind() override { at_ = 0; }

 private:
  std::string text_;
  std::size_t step_;
  std::size_t at_ = 0;
};

}  // namespace duv::testing
