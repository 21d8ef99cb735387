// Signed images: what is flashed and what is refused before the serial line is opened, with
// keys made in the test; and the files the minisign program itself writes.

#include <cstdlib>
#include <functional>

#include "VehicleUpdaterFixture.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/MinisignPublicKey.h"
#include "mcu_update_cli/MinisignSignature.h"
#include "mcu_update_cli/MinisignText.h"
#include "mcu_update_cli/SignatureVerifier.h"

namespace kmr4150::mcu::test {
namespace {

using Form = MinisignTestKey::Form;

class ImageSignatureTest : public VehicleUpdaterTest {
 protected:
  const TestImage image_{kImageSize, 7};
  const std::string imagePath_ = PutImage(image_.Bytes());
  const MinisignTestKey key_;

  void PutSignature(const MinisignTestKey::Signature& signature) {
    files::ScratchFolder::Put(imagePath_ + ".minisig", signature.File());
  }
};

TEST_F(ImageSignatureTest, ASignedImageIsFlashedAndItsSignerReported) {
  for (const Form form : {Form::kPrehashed, Form::kLegacy}) {
    Trust(key_);
    PutSignature(key_.Sign(image_.Bytes(), form, "release 2.1 for the fleet"));
    const UpdaterRun run = Run({"--json", imagePath_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(FlashHolds(image_.Bytes()));
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    const auto report = run.Json();
    EXPECT_EQ(report["image"]["signature"]["key_id"], key_.IdText());
    EXPECT_EQ(report["image"]["signature"]["trusted_comment"], "release 2.1 for the fleet");
    EXPECT_EQ(report["result"]["recorded"], true);
    const auto entries = State().History().entries;
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().fields["signer_key_id"], key_.IdText());
    ASSERT_TRUE(McuRecord().record.lastUpdate);
    EXPECT_EQ(McuRecord().record.lastUpdate->signerKeyId, key_.IdText());
  }
}

TEST_F(ImageSignatureTest, WithoutTrustedKeysAnUnsignedImageIsFlashedWithOneWarning) {
  const UpdaterRun run = Run({imagePath_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(FlashHolds(image_.Bytes()));
  const std::string warning = "kmr4150-mcu-update: warning: " + imagePath_ +
                              " is not signed and no trusted key is configured: it is flashed "
                              "unchecked\n";
  EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("warning", run.err.find(warning) + warning.size()), std::string::npos)
      << run.err;
}

TEST_F(ImageSignatureTest, APublicKeyGivenOnTheCommandLineIsTrustedAndRequiresASignature) {
  const std::string keyFile = folder_ / "release.pub";
  files::ScratchFolder::Put(keyFile, key_.PublicKeyFile());
  const UpdaterRun withoutSignature = Run({"--public-key", keyFile, imagePath_});
  EXPECT_EQ(withoutSignature.exitCode, updater::kExitUnsigned) << withoutSignature.err;
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);

  const std::string signature = folder_ / "elsewhere.minisig";
  files::ScratchFolder::Put(signature, key_.Sign(image_.Bytes()).File());
  const UpdaterRun withSignature =
      Run({"--public-key", keyFile, "--signature", signature, imagePath_});
  EXPECT_EQ(withSignature.exitCode, 0) << withSignature.err;
  EXPECT_TRUE(FlashHolds(image_.Bytes()));
}

class RefusedImageTest;

struct Refusal {
  const char* name;
  // Writes what the case needs beside the trusted key and the image; returns extra arguments.
  std::function<std::vector<std::string>(RefusedImageTest&)> prepare;
  int exitCode;
  const char* statusName;
  const char* message;  // part of the message; IMAGE and SIG stand for the files' paths
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedImageTest : public ImageSignatureTest, public ::testing::WithParamInterface<Refusal> {
 public:
  // For the cases' preparations, which are no members.
  using ImageSignatureTest::image_;
  using ImageSignatureTest::imagePath_;
  using ImageSignatureTest::key_;
  using ImageSignatureTest::PutSignature;
  std::string Folder(const std::string& name) const { return folder_ / name; }
  std::string KeyFolder() const { return keys_; }
};

std::vector<std::string> None() { return {}; }

const Refusal kRefusals[] = {
    {"Unsigned", [](RefusedImageTest&) { return None(); }, 20, "unsigned",
     "IMAGE is not signed (no IMAGE.minisig) and only signed images are flashed; the MCU was not "
     "touched"},
    {"SignedByAnotherKey",
     [](RefusedImageTest& test) {
       test.PutSignature(MinisignTestKey().Sign(test.image_.Bytes()));
       return None();
     },
     22, "unknown_key", "which is not trusted (trusted: "},
    {"AnotherKeyUnderTheTrustedId",
     [](RefusedImageTest& test) {
       test.PutSignature(test.key_.SameIdOtherKey().Sign(test.image_.Bytes()));
       return None();
     },
     23, "bad_signature", "the signature SIG does not match IMAGE"},
    {"AlteredImage",
     [](RefusedImageTest& test) {
       std::vector<std::uint8_t> original = test.image_.Bytes();
       original[kApplicationOffset + 5] ^= 1;
       test.PutSignature(test.key_.Sign(original));
       return None();
     },
     23, "bad_signature", "the image or its signature was changed"},
    {"AlteredLegacySignature",
     [](RefusedImageTest& test) {
       auto signature = test.key_.Sign(test.image_.Bytes(), Form::kLegacy);
       signature.signatureLine[20] ^= 0x40;
       test.PutSignature(signature);
       return None();
     },
     23, "bad_signature", "the signature SIG does not match IMAGE"},
    {"PrehashedSignatureMarkedLegacy",
     [](RefusedImageTest& test) {
       auto signature = test.key_.Sign(test.image_.Bytes(), Form::kPrehashed);
       signature.signatureLine[1] = 'd';
       test.PutSignature(signature);
       return None();
     },
     23, "bad_signature", "does not match"},
    {"TrustedCommentChanged",
     [](RefusedImageTest& test) {
       auto signature = test.key_.Sign(test.image_.Bytes(), Form::kPrehashed, "release 2.1");
       signature.trustedComment = "release 9.9";
       test.PutSignature(signature);
       return None();
     },
     23, "bad_signature", "the trusted comment of SIG does not match its signature"},
    {"TruncatedSignatureFile",
     [](RefusedImageTest& test) {
       const std::string file = test.key_.Sign(test.image_.Bytes()).File();
       files::ScratchFolder::Put(test.imagePath_ + ".minisig", file.substr(0, file.size() / 2));
       return None();
     },
     21, "signature_unreadable", "SIG is no minisign signature: "},
    {"SignatureLineCutShort",
     [](RefusedImageTest& test) {
       auto signature = test.key_.Sign(test.image_.Bytes());
       signature.signatureLine.resize(70);
       test.PutSignature(signature);
       return None();
     },
     21, "signature_unreadable", "its second line is no base64 signature of 74 bytes"},
    {"EmptySignatureFile",
     [](RefusedImageTest& test) {
       files::ScratchFolder::Put(test.imagePath_ + ".minisig", "");
       return None();
     },
     21, "signature_unreadable", "it ends after line 0 of 4"},
    {"NamedSignatureMissing",
     [](RefusedImageTest& test) {
       return std::vector<std::string>{"--signature", test.Folder("missing.minisig")};
     },
     21, "signature_unreadable", "cannot read the signature "},
    {"DamagedTrustedKey",
     [](RefusedImageTest& test) {
       test.PutSignature(test.key_.Sign(test.image_.Bytes()));
       files::ScratchFolder::Put(test.KeyFolder() + "/old.pub", "untrusted comment: x\nRWQ=\n");
       return None();
     },
     24, "keys_unusable", "old.pub is no minisign public key"},
};

// Each refusal comes before the serial line is opened: the MCU sees no byte. It has its own
// status and message, and goes into the history.
TEST_P(RefusedImageTest, IsRefusedBeforeTheSerialLineIsOpened) {
  const Refusal& refusal = GetParam();
  Trust(key_);
  std::vector<std::string> arguments = refusal.prepare(*this);
  arguments.insert(arguments.end(), {"--json", imagePath_});
  const UpdaterRun run = Run(arguments);

  std::string message = refusal.message;
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"SIG", imagePath_ + ".minisig"},
        {"IMAGE", imagePath_}}) {
    for (auto at = message.find(name); at != std::string::npos; at = message.find(name, at + 1)) {
      message.replace(at, name.size(), value);
    }
  }
  EXPECT_EQ(run.exitCode, refusal.exitCode) << run.err;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
  const auto report = run.Json();
  EXPECT_EQ(report["result"]["name"], refusal.statusName);
  EXPECT_EQ(report["mcu_state"]["state"], "untouched");
  EXPECT_EQ(report["image"]["signature"], nullptr);
  EXPECT_EQ(HistoryResults(), std::vector<std::string>{refusal.statusName});
  EXPECT_EQ(McuRecord().status, history::RecordRead::Status::kNone);
}

INSTANTIATE_TEST_SUITE_P(EachFault, RefusedImageTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

// The files minisign itself writes, in both forms, read and checked as the updater does.
TEST(MinisignProgramTest, ItsKeysAndSignaturesAreAccepted) {
  if (std::system("minisign -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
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

struct MalformedText {
  const char* name;
  std::string text;
};

// The readers refuse what is no key or signature, and take minisign's files with CR LF line
// ends too.
TEST(MinisignReadersTest, RefuseMalformedFiles) {
  const MinisignTestKey key;
  const std::vector<std::uint8_t> data{1, 2, 3};
  const std::string keyFile = key.PublicKeyFile();
  const std::string signature = key.Sign(data).File();
  const auto crlf = [](std::string text) {
    for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
      text.replace(at, 1, "\r\n");
    }
    return text;
  };
  EXPECT_TRUE(
      std::holds_alternative<updater::MinisignPublicKey>(updater::ParsePublicKey(crlf(keyFile))));
  EXPECT_TRUE(
      std::holds_alternative<updater::MinisignSignature>(updater::ParseSignature(crlf(signature))));

  const MalformedText keys[] = {
      {"empty", ""},
      {"comment only", keyFile.substr(0, keyFile.find('\n') + 1)},
      {"no comment", keyFile.substr(keyFile.find('\n') + 1)},
      {"extra line", keyFile + "RWQ=\n"},
      {"signature instead", signature},
      {"zero byte", keyFile.substr(0, 30) + std::string(1, '\0') + keyFile.substr(30)},
      {"bad base64", keyFile.substr(0, keyFile.size() - 3) + "*=\n"},
  };
  for (const MalformedText& text : keys) {
    EXPECT_TRUE(std::holds_alternative<std::string>(updater::ParsePublicKey(text.text)))
        << text.name;
  }
  const MalformedText signatures[] = {
      {"three lines", signature.substr(0, signature.rfind('\n', signature.size() - 2) + 1)},
      {"five lines", signature + "x\n"},
      {"key instead", keyFile},
      {"no trusted comment",
       [&] {
         std::string text = signature;
         text.replace(text.find("trusted comment: "), 17, "trusted: ");
         return text;
       }()},
      {"stray carriage return",
       [&] {
         std::string text = signature;
         text.insert(text.find("trusted comment: ") + 20, "\r");
         return text;
       }()},
      {"unknown algorithm",
       [&] {
         auto parts = key.Sign(data);
         parts.signatureLine[1] = 'X';
         return parts.File();
       }()},
  };
  for (const MalformedText& text : signatures) {
    EXPECT_TRUE(std::holds_alternative<std::string>(updater::ParseSignature(text.text)))
        << text.name;
  }
}

}  // namespace
}  // namespace kmr4150::mcu::test
