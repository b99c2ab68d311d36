// Random numbers: Random(n) is uniform over 0..n-1 without modulo bias.
#pragma once

#include <cstdint>
#include <random>

namespace kw {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Seed(uint64_t seed) = 0;
  // Uniform over 0..n-1; n of 0 or less gives 0.
  virtual int32_t Random(int32_t n) = 0;
};

class StandardRandom final : public RandomSource {
 public:
  void Seed(uint64_t seed) override { engine_.seed(seed); }
  int32_t Random(int32_t n) override {
    if (n <= 0) return 0;
    std::uniform_int_distribution<int32_t> pick(0, n - 1);
    return pick(engine_);
  }

 private:
  std::mt19937_64 engine_{5489u};
};

}  // namespace kw
