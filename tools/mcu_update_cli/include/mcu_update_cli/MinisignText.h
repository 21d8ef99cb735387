// What minisign's public-key and signature files have in common: lines of text, a comment line
// with a fixed prefix before each base64 line, and the 8-byte id of the key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kmr4150::updater {

using KeyId = std::array<std::uint8_t, 8>;

// As minisign prints it, in its key files too: the id read as a little-endian number, in
// upper-case hex digits without leading zeros ("EA30324DF6B1952A", "C65C589FB99646C").
std::string KeyIdText(const KeyId& id);

// The lines of a file, each without its line end (LF or CR LF); a last line end adds no empty
// line. None when the text holds a zero byte or a CR alone.
std::optional<std::vector<std::string_view>> TextLines(std::string_view text);

// The bytes of a base64 text (standard alphabet, with padding) that must give exactly
// out.size() bytes; false for anything else.
bool DecodeBase64(std::string_view text, std::span<std::uint8_t> out);

}  // namespace kmr4150::updater
