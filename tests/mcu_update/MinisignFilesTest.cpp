// The minisign readers against the minisign program itself: the files it writes are read, and
// what `minisign -V` takes or refuses, the readers take or refuse.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MinisignTestKey.h"
#include "ScratchFolder.h"
#include "TestImage.h"
#include "mcu_update_cli/MinisignPublicKey.h"
#include "mcu_update_cli/MinisignSignature.h"
#include "mcu_update_cli/MinisignText.h"
#include "mcu_update_cli/SignatureVerifier.h"

namespace kmr4150::mcu::test {
namespace {

bool MinisignInstalled() { return std::system("minisign -v > /dev/null 2>&1") == 0; }

// The files minisign itself writes, in both forms, read and checked as the updater does.
TEST(MinisignProgramTest, ItsKeysAndSignaturesAreAccepted) {
  if (!MinisignInstalled()) GTEST_SKIP() << "minisign is not installed";
  const files::ScratchFolder folder;
  const std::string key = folder / "fleet.key";
  const std::string pub = folder / "fleet.pub";
  const std::string image = folder / "fw.bin";
  const TestImage bytes(kApplicationOffset + 4000, 3);
  files::ScratchFolder::Put(image, std::string(bytes.Bytes().begin(), bytes.Bytes().end()));
  ASSERT_EQ(std::system(("minisign -G -W -p " + pub + " -s " + key + " > /dev/null").c_str()), 0);
  const auto parsedKey = updater::ParsePublicKey(files::ScratchFolder::Get(pub));
  ASSERT_TRUE(std::holds_alternative<updater::MinisignPublicKey>(parsedKey))
      << std::get<std::string>(parsedKey);
  const auto& publicKey = std::get<updater::MinisignPublicKey>(parsedKey);
  EXPECT_NE(files::ScratchFolder::Get(pub).find(updater::KeyIdText(publicKey.id)),
            std::string::npos)
      << "the id as minisign prints it";

  for (const bool legacy : {false, true}) {
    const std::string signatureFile = folder / (legacy ? "legacy.minisig" : "prehashed.minisig");
    const std::string command = "minisign -S" + std::string(legacy ? " -l" : "") + " -s " + key +
                                " -m " + image + " -x " + signatureFile +
                                " -t 'release 3' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto parsed = updater::ParseSignature(files::ScratchFolder::Get(signatureFile));
    ASSERT_TRUE(std::holds_alternative<updater::MinisignSignature>(parsed))
        << std::get<std::string>(parsed);
    const auto& signature = std::get<updater::MinisignSignature>(parsed);
    EXPECT_EQ(signature.form,
              legacy ? updater::SignatureForm::kLegacy : updater::SignatureForm::kPrehashed);
    EXPECT_EQ(signature.trustedComment, "release 3");
    EXPECT_EQ(updater::VerifySignature(bytes.Bytes(), signature, {&publicKey, 1}),
              updater::SignatureVerdict::kVerified);
    std::vector<std::uint8_t> altered = bytes.Bytes();
    altered.back() ^= 0x80;
    EXPECT_EQ(updater::VerifySignature(altered, signature, {&publicKey, 1}),
              updater::SignatureVerdict::kImageMismatch);
  }
}

// minisign prints an id without its leading zeros, in its key files too: one in 16 keys has
// an id whose first digit would be one.
TEST(MinisignReadersTest, KeyIdsAreWrittenAsMinisignWritesThem) {
  const struct {
    updater::KeyId id;  // as stored: little-endian
    const char* text;
  } cases[] = {
      {{0x2A, 0x95, 0xB1, 0xF6, 0x4D, 0x32, 0x30, 0xEA}, "EA30324DF6B1952A"},
      {{0x6C, 0x64, 0x99, 0xFB, 0x89, 0xC5, 0xC5, 0x0C}, "CC5C589FB99646C"},
      {{0x01, 0, 0, 0, 0, 0, 0, 0}, "1"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(updater::KeyIdText(c.id), c.text);
}

// The files a variant starts from: a key of the test's and its signature of `image`.
struct Originals {
  const MinisignTestKey& key;
  const std::vector<std::uint8_t>& image;
  std::string keyFile;
  MinisignTestKey::Signature signature;
};

enum class Changed { kKeyFile, kSignatureFile };

struct Variant {
  const char* name;
  Changed changed;
  std::function<std::string(const Originals&)> make;  // the changed file
  bool accepted;                                      // by minisign -V 0.11
};

// Line `index` of `text` (LF-separated) replaced by `line`.
std::string WithLine(const std::string& text, std::size_t index, const std::string& line) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  return text.substr(0, start) + line + text.substr(end);
}

std::string Line(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The base64 line with the unused bits of its last character set: the same bytes.
std::string UnusedBitsSet(const std::string& line) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string changed = line;
  const std::size_t last = changed.find_last_not_of('=');
  changed[last] = kAlphabet[kAlphabet.find(changed[last]) | 1];
  return changed;
}

std::string SignedWithComment(const Originals& files, std::size_t length) {
  return files.key.Sign(files.image, MinisignTestKey::Form::kPrehashed, std::string(length, 'c'))
      .File();
}

using enum Changed;

const Variant kVariants[] = {
    {"SignatureAsWritten", kSignatureFile, [](const Originals& f) { return f.signature.File(); },
     true},
    {"LegacySignature", kSignatureFile,
     [](const Originals& f) { return f.key.Sign(f.image, MinisignTestKey::Form::kLegacy).File(); },
     true},
    {"SignatureTrailingBlankLine", kSignatureFile,
     [](const Originals& f) { return f.signature.File() + "\n"; }, true},
    {"SignatureTwoTrailingBlankLines", kSignatureFile,
     [](const Originals& f) { return f.signature.File() + "\n\n"; }, true},
    {"SignatureFifthLine", kSignatureFile,
     [](const Originals& f) { return f.signature.File() + "a fifth line\n"; }, true},
    {"SignatureWithoutLastLineEnd", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return file.substr(0, file.size() - 1);
     },
     true},
    {"SignatureCrLf", kSignatureFile,
     [](const Originals& f) { return Replaced(f.signature.File(), "\n", "\r\n"); }, true},
    {"SignatureCrLineEnds", kSignatureFile,
     [](const Originals& f) { return Replaced(f.signature.File(), "\n", "\r"); }, false},
    {"SignatureBlankLineFirst", kSignatureFile,
     [](const Originals& f) { return "\n" + f.signature.File(); }, false},
    {"SignatureBlankLineBeforeTheGlobalSignature", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 3, "\n" + Line(file, 3));
     },
     false},
    {"SignatureThreeLines", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return file.substr(0, file.rfind('\n', file.size() - 2) + 1);
     },
     false},
    {"SignatureEmpty", kSignatureFile, [](const Originals&) { return std::string(); }, false},
    {"UntrustedCommentWithoutItsPrefix", kSignatureFile,
     [](const Originals& f) { return WithLine(f.signature.File(), 0, "comment: from minisign"); },
     false},
    {"UntrustedCommentPrefixAlone", kSignatureFile,
     [](const Originals& f) { return WithLine(f.signature.File(), 0, "untrusted comment: "); },
     true},
    {"UntrustedCommentOf1022Bytes", kSignatureFile,
     [](const Originals& f) {
       return WithLine(f.signature.File(), 0, "untrusted comment: " + std::string(1003, 'u'));
     },
     true},
    {"UntrustedCommentOf1023Bytes", kSignatureFile,
     [](const Originals& f) {
       return WithLine(f.signature.File(), 0, "untrusted comment: " + std::string(1004, 'u'));
     },
     false},
    {"UntrustedCommentWithACr", kSignatureFile,
     [](const Originals& f) { return WithLine(f.signature.File(), 0, "untrusted comment: a\rb"); },
     true},
    {"UntrustedCommentWithAZeroByte", kSignatureFile,
     [](const Originals& f) {
       return WithLine(f.signature.File(), 0, std::string("untrusted comment: a\0b", 22));
     },
     false},
    {"SignatureLineSpaceAfter", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 1, Line(file, 1) + " ");
     },
     false},
    {"SignatureLinePaddingMissing", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       const std::string line = Line(file, 1);
       return WithLine(file, 1, line.substr(0, line.find('=')));
     },
     false},
    {"SignatureLineUnusedBitsSet", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 1, UnusedBitsSet(Line(file, 1)));
     },
     true},
    {"SignatureLineTwoCrs", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 1, Line(file, 1) + "\r\r");
     },
     false},
    {"TrustedCommentOf8173Bytes", kSignatureFile,
     [](const Originals& f) { return SignedWithComment(f, 8173); }, true},
    {"TrustedCommentOf8174Bytes", kSignatureFile,
     [](const Originals& f) { return SignedWithComment(f, 8174); }, false},
    {"TrustedCommentEmpty", kSignatureFile,
     [](const Originals& f) { return SignedWithComment(f, 0); }, true},
    {"TrustedCommentSpaceAdded", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 2, Line(file, 2) + " ");
     },
     false},
    {"TrustedCommentCrsAfter", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 2, Line(file, 2) + "\r\r");
     },
     true},
    {"TrustedCommentWithACr", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 2, Replaced(Line(file, 2), "file:", "file:\r"));
     },
     false},
    {"TrustedCommentWithAZeroByte", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 2, Replaced(Line(file, 2), "file:", std::string("file:\0", 6)));
     },
     false},
    {"TrustedCommentPrefixCapitalised", kSignatureFile,
     [](const Originals& f) {
       return Replaced(f.signature.File(), "\ntrusted comment: ", "\nTrusted comment: ");
     },
     false},
    {"GlobalSignatureUnusedBitsSet", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 3, UnusedBitsSet(Line(file, 3)));
     },
     true},
    {"GlobalSignatureCrAndTextAfter", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 3, Line(file, 3) + "\rtext");
     },
     true},
    {"GlobalSignatureTextAfter", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 3, Line(file, 3) + "text");
     },
     false},
    {"GlobalSignatureOnAFifthLine", kSignatureFile,
     [](const Originals& f) {
       const std::string file = f.signature.File();
       return WithLine(file, 3, "\n" + Line(file, 3));
     },
     false},
    {"KeyAsWritten", kKeyFile, [](const Originals& f) { return f.keyFile; }, true},
    {"KeyTrailingBlankLine", kKeyFile, [](const Originals& f) { return f.keyFile + "\n"; }, true},
    {"KeyThirdLine", kKeyFile, [](const Originals& f) { return f.keyFile + "RWQ=\n"; }, true},
    {"KeyWithoutLastLineEnd", kKeyFile,
     [](const Originals& f) { return f.keyFile.substr(0, f.keyFile.size() - 1); }, true},
    {"KeyCrLf", kKeyFile, [](const Originals& f) { return Replaced(f.keyFile, "\n", "\r\n"); },
     true},
    {"KeyAnyFirstLine", kKeyFile,
     [](const Originals& f) { return WithLine(f.keyFile, 0, "fleet key, 2026"); }, true},
    {"KeyEmptyFirstLine", kKeyFile, [](const Originals& f) { return WithLine(f.keyFile, 0, ""); },
     true},
    {"KeyFirstLineWithAZeroByte", kKeyFile,
     [](const Originals& f) { return WithLine(f.keyFile, 0, std::string("a\0b", 3)); }, true},
    {"KeyFirstLineOf1022Bytes", kKeyFile,
     [](const Originals& f) { return WithLine(f.keyFile, 0, std::string(1022, 'c')); }, true},
    {"KeyFirstLineOf1023Bytes", kKeyFile,
     [](const Originals& f) { return WithLine(f.keyFile, 0, std::string(1023, 'c')); }, false},
    // fgets reads the first 1023 bytes, then the rest of the line as the key.
    {"KeyFirstLineOf1023BytesRunningIntoTheKey", kKeyFile,
     [](const Originals& f) { return std::string(1023, 'c') + Line(f.keyFile, 1) + "\n"; }, true},
    {"KeyAlone", kKeyFile, [](const Originals& f) { return Line(f.keyFile, 1) + "\n"; }, false},
    {"KeyBlankLineFirst", kKeyFile, [](const Originals& f) { return "\n" + f.keyFile; }, false},
    {"KeySpaceAfter", kKeyFile,
     [](const Originals& f) { return WithLine(f.keyFile, 1, Line(f.keyFile, 1) + " "); }, false},
    {"KeyCrAndTextAfter", kKeyFile,
     [](const Originals& f) { return WithLine(f.keyFile, 1, Line(f.keyFile, 1) + "\rtext"); },
     true},
    {"KeyEmpty", kKeyFile, [](const Originals&) { return std::string(); }, false},
};

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

class MinisignVariantTest : public ::testing::TestWithParam<Variant> {
 protected:
  static bool ReadersVerify(const std::string& keyFile, const std::string& signatureFile,
                            const std::vector<std::uint8_t>& image) {
    const auto key = updater::ParsePublicKey(keyFile);
    const auto signature = updater::ParseSignature(signatureFile);
    const auto* parsedKey = std::get_if<updater::MinisignPublicKey>(&key);
    const auto* parsedSignature = std::get_if<updater::MinisignSignature>(&signature);
    return parsedKey != nullptr && parsedSignature != nullptr &&
           updater::VerifySignature(image, *parsedSignature, {parsedKey, 1}) ==
               updater::SignatureVerdict::kVerified;
  }
};

// Each variant of the files minisign writes is taken by the readers exactly when `minisign -V`
// takes it; the table says what minisign 0.11 does, and the program itself is asked too.
TEST_P(MinisignVariantTest, TheReadersTakeWhatMinisignTakes) {
  const Variant& variant = GetParam();
  const MinisignTestKey key;
  const TestImage image(kApplicationOffset + 1000, 5);
  Originals files{key, image.Bytes(), key.PublicKeyFile(), key.Sign(image.Bytes())};
  const std::string changed = variant.make(files);
  const std::string keyFile = variant.changed == kKeyFile ? changed : files.keyFile;
  const std::string signatureFile =
      variant.changed == kSignatureFile ? changed : files.signature.File();

  EXPECT_EQ(ReadersVerify(keyFile, signatureFile, image.Bytes()), variant.accepted);
  if (!MinisignInstalled()) GTEST_SKIP() << "minisign is not installed: the readers alone held";
  const files::ScratchFolder folder;
  files::ScratchFolder::Put(folder / "fw.bin",
                            std::string(image.Bytes().begin(), image.Bytes().end()));
  files::ScratchFolder::Put(folder / "fleet.pub", keyFile);
  files::ScratchFolder::Put(folder / "fw.bin.minisig", signatureFile);
  const std::string command = "minisign -V -q -p " + folder / "fleet.pub" + " -m " +
                              folder / "fw.bin" + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()) == 0, variant.accepted) << "minisign -V";
}

INSTANTIATE_TEST_SUITE_P(EachVariant, MinisignVariantTest, ::testing::ValuesIn(kVariants),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kmr4150::mcu::test
