// What minisign's public-key and signature files have in common: lines read as minisign reads
// them, base64 lines, and the 8-byte id of the key.
//
// minisign reads its files a line at a time with C's fgets, into buffers of fixed sizes, and
// keeps of each line what comes before its first CR, LF or zero byte. These readers do the same,
// so that they take exactly what `minisign -V` takes: extra lines after the last one it reads,
// CR LF line ends, a missing last line end (a test holds them to the program).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kmr4150::updater {

using KeyId = std::array<std::uint8_t, 8>;

// As minisign prints it, in its key files too: the id read as a little-endian number, in
// upper-case hex digits without leading zeros ("EA30324DF6B1952A", "C65C589FB99646C").
std::string KeyIdText(const KeyId& id);

// The lines of a file as fgets gives them.
class MinisignLines {
 public:
  explicit MinisignLines(std::string_view text) : rest_(text) {}

  // The next line as fgets reads it into a buffer of `bufferSize` bytes: through its LF, or its
  // first bufferSize - 1 bytes (the rest is then the next line), or what the file ends with;
  // none at the end of the file.
  std::optional<std::string_view> Next(std::size_t bufferSize);

 private:
  std::string_view rest_;
};

// The buffer minisign reads a base64 line of `bytes` bytes into: room for its text, a CR, the LF
// and C's terminating zero.
constexpr std::size_t Base64LineBuffer(std::size_t bytes) { return (bytes + 2) / 3 * 4 + 3; }

// What minisign keeps of a line: the text before its first CR, LF or zero byte.
std::string_view LineText(std::string_view line);

// Whether minisign takes a line it checks as whole: it ends in its LF and holds no zero byte. One
// that does not was longer than its buffer, or the file ended in it.
bool IsWholeLine(std::string_view line);

// The bytes of a base64 text (standard alphabet, padded with "=" to a multiple of 4 characters)
// that must give exactly out.size() bytes; false for anything else. As in minisign, the unused
// bits of the last character need not be zero.
bool DecodeBase64(std::string_view text, std::span<std::uint8_t> out);

}  // namespace kmr4150::updater
