// The minisign check of a 512 KiB image, as the updater makes it before the MCU is touched:
// reading the signature file's text and verifying the signature (prehashed and legacy) with its
// trusted comment, through libsodium. Median and slowest of many runs beside the goal.

#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "mcu_update_cli/MinisignSignature.h"
#include "mcu_update_cli/SignatureVerifier.h"

namespace {

using kmr4150::updater::MinisignPublicKey;
using kmr4150::updater::MinisignSignature;

constexpr std::size_t kImageBytes = 512 * 1024;
constexpr double kGoalMs = 10.0;
constexpr int kRuns = 101;

std::string Base64(const std::uint8_t* bytes, std::size_t size) {
  // The length macro counts the terminating zero that sodium_bin2base64 writes, and pop_back drops
  // it again: 74 bytes need 101 characters here and leave 100 of text.
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();
  return text;
}

// A signature file as minisign writes it, made with the benchmark's own key.
std::string SignatureFile(const std::vector<std::uint8_t>& image, bool prehashed,
                          const MinisignPublicKey& key, const std::uint8_t* secret) {
  // What gets signed: the whole image in the legacy form, or its 64-byte BLAKE2b hash in the
  // prehashed one. The hash is read from image, not from this copy, which has been shrunk to
  // receive it.
  std::vector<std::uint8_t> message = image;
  if (prehashed) {
    message.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(message.data(), message.size(), image.data(), image.size(), nullptr, 0);
  }
  std::vector<std::uint8_t> line{'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
  line.insert(line.end(), key.id.begin(), key.id.end());
  line.resize(line.size() + crypto_sign_BYTES);
  // The signature starts at byte 10, after the two algorithm letters and the 8-byte key id; with
  // its 64 bytes the line is 74 long.
  crypto_sign_detached(line.data() + 10, nullptr, message.data(), message.size(), secret);
  const std::string comment = "timestamp:1797307226\tfile:fw.bin";
  // The second signature covers the first signature's 64 bytes followed by the comment's text
  // without its "trusted comment: " label, which ties the comment to this one signature.
  std::vector<std::uint8_t> global(line.begin() + 10, line.end());
  global.insert(global.end(), comment.begin(), comment.end());
  std::array<std::uint8_t, crypto_sign_BYTES> globalSignature{};
  crypto_sign_detached(globalSignature.data(), nullptr, global.data(), global.size(), secret);
  return "untrusted comment: signature\n" + Base64(line.data(), line.size()) +
         "\ntrusted comment: " + comment + "\n" +
         Base64(globalSignature.data(), globalSignature.size()) + "\n";
}

}  // namespace

int main() {
  // Comes before any other libsodium call. A result of 1 means it was already initialised, so only
  // a negative one is a failure.
  if (sodium_init() < 0) return 1;
  std::vector<std::uint8_t> image(kImageBytes);
  randombytes_buf(image.data(), image.size());
  MinisignPublicKey key;
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret{};
  crypto_sign_keypair(key.key.data(), secret.data());
  randombytes_buf(key.id.data(), key.id.size());

  std::printf("minisign check of a %zu KiB image, %d runs (goal: under %.0f ms)\n",
              kImageBytes / 1024, kRuns, kGoalMs);
  bool met = true;
  for (const bool prehashed : {true, false}) {
    // Made before the clock starts, so signing is not part of the figures.
    const std::string file = SignatureFile(image, prehashed, key, secret.data());
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = std::chrono::steady_clock::now();
      const auto parsed = kmr4150::updater::ParseSignature(file);
      // std::get throws if parsing gave anything but a signature, which ends the benchmark.
      const auto verdict =
          kmr4150::updater::VerifySignature(image, std::get<MinisignSignature>(parsed), {&key, 1});
      const auto end = std::chrono::steady_clock::now();
      // Checked after the end time is taken; a rejected signature stops the benchmark, so no time
      // of a failed check enters the median.
      if (verdict != kmr4150::updater::SignatureVerdict::kVerified) return 1;
      ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 101 sorted runs this is index 50, with 50 samples on each side.
    const double median = ms[ms.size() / 2];
    // Only the medians are judged, and one form that misses the goal makes the exit status 1 even
    // if the other meets it.
    met = met && median < kGoalMs;
    std::printf("  %-9s median %.3f ms, slowest %.3f ms\n", prehashed ? "prehashed" : "legacy",
                median, ms.back());
  }
  std::printf("%s\n", met ? "goal met" : "goal missed");
  return met ? 0 : 1;
}
