// Signed images: what is flashed and what is refused before the serial line is opened, with
// keys made in the test, and which key files are safe to trust.

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "OrdinaryUser.h"
#include "VehicleUpdaterFixture.h"
#include "mcu_update_cli/ExitStatus.h"

namespace kmr4150::mcu::test {
namespace {

using Form = MinisignTestKey::Form;

void SetMode(const std::string& path, unsigned mode) {
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
}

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
    Trust(key_, "copy.pub");  // one key in two files is one key
    PutSignature(key_.Sign(image_.Bytes(), form, "release 2.1 for the fleet"));
    const UpdaterRun run = Run({"--json", imagePath_});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(FlashHolds(image_.Bytes()));
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    auto report = run.Json();  // not const: a missing field fails the test, not the program
    EXPECT_EQ(report["image"]["signature"]["checked"], true);
    EXPECT_EQ(report["image"]["signature"]["key_id"], key_.IdText());
    EXPECT_EQ(report["image"]["signature"]["trusted_comment"], "release 2.1 for the fleet");
    EXPECT_EQ(report["result"]["recorded"], true);
    const auto entries = State().History().entries;
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().fields["signer_key_id"], key_.IdText());
    ASSERT_TRUE(McuRecord().record.lastUpdate);
    EXPECT_EQ(McuRecord().record.lastUpdate->signerKeyId, key_.IdText());
    const UpdaterRun info = Run({"--info", imagePath_});
    EXPECT_NE(info.out.find("\nSignature: verified by key ID " + key_.IdText() + "\n"),
              std::string::npos)
        << info.out;
  }
}

// Only where there is no key folder at all; the report says why nothing was checked.
TEST_F(ImageSignatureTest, WithoutAKeyFolderAnUnsignedImageIsFlashedWithOneWarning) {
  const UpdaterRun run = Run({"--json", imagePath_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(FlashHolds(image_.Bytes()));
  EXPECT_EQ(
      run.Json()["image"]["signature"],
      (nlohmann::json{
          {"accepted", true}, {"checked", false}, {"why", "there is no key folder " + keys_}}));
  const std::string warning = "kmr4150-mcu-update: warning: " + imagePath_ +
                              " is not signed and there is no key folder " + keys_ +
                              ": it is flashed unchecked\n";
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
  // Part of the message; IMAGE, SIG, KEYS and FOLDER stand for the image's, the signature's,
  // the key folder's and the test folder's paths.
  const char* message;
  bool needsRoot = false;  // to make a file another user's
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedImageTest : public ImageSignatureTest, public ::testing::WithParamInterface<Refusal> {
 public:
  // For the cases' preparations, which are no members.
  using ImageSignatureTest::image_;
  using ImageSignatureTest::imagePath_;
  using ImageSignatureTest::key_;
  using ImageSignatureTest::PutSignature;
  using ImageSignatureTest::Trust;
  std::string Folder(const std::string& name) const { return folder_ / name; }
  std::string KeyFolder() const { return keys_; }
  std::string TrustedKey() const { return keys_ + "/fleet.pub"; }
};

std::vector<std::string> None() { return {}; }

std::vector<std::string> Signed(RefusedImageTest& test) {
  test.PutSignature(test.key_.Sign(test.image_.Bytes()));
  return None();
}

const Refusal kRefusals[] = {
    {"Unsigned", [](RefusedImageTest&) { return None(); }, 20, "unsigned",
     "IMAGE is not signed (no IMAGE.minisig) and only signed images are flashed"},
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
     21, "signature_unreadable", "is no minisign signature: it is empty"},
    {"NamedSignatureMissing",
     [](RefusedImageTest& test) {
       return std::vector<std::string>{"--signature", test.Folder("missing.minisig")};
     },
     21, "signature_unreadable", "cannot read the signature "},
    // Once the key folder exists, signatures are required, with keys in it or not.
    {"EmptyKeyFolder",
     [](RefusedImageTest& test) {
       std::filesystem::remove(test.TrustedKey());
       return None();
     },
     24, "keys_unusable",
     "no trusted key in KEYS: where the key folder exists, only an image signed by one of its "
     "keys is flashed"},
    {"KeyFolderOfNoPublicKeyFile",
     [](RefusedImageTest& test) {
       std::filesystem::rename(test.TrustedKey(), test.TrustedKey() + ".old");
       test.Trust(test.key_, ".hidden.pub");
       return Signed(test);
     },
     24, "keys_unusable", "no trusted key in KEYS: "},
    {"KeyFolderUnreadable",
     [](RefusedImageTest& test) {
       std::filesystem::remove_all(test.KeyFolder());
       files::ScratchFolder::Put(test.KeyFolder(), "no folder\n");
       return None();
     },
     24, "keys_unusable", "cannot use the key folder KEYS: Not a directory"},
    {"NoKeyFolderButSignaturesRequired",
     [](RefusedImageTest& test) {
       std::filesystem::remove_all(test.KeyFolder());
       return std::vector<std::string>{"--require-signature"};
     },
     24, "keys_unusable",
     "no trusted key in KEYS, which does not exist, and signatures are required"},
    // Keys only from files that no one but root (and the updater's user) can change.
    {"KeyFolderWritableByAll",
     [](RefusedImageTest& test) {
       SetMode(test.KeyFolder(), 0777);
       return Signed(test);
     },
     24, "keys_unusable",
     "cannot use the key folder KEYS: KEYS is writable by group and others (only what root"},
    {"KeyFolderWritableByItsGroup",
     [](RefusedImageTest& test) {
       SetMode(test.KeyFolder(), 0775);
       return Signed(test);
     },
     24, "keys_unusable", "KEYS is writable by its group"},
    {"KeyWritableByAll",
     [](RefusedImageTest& test) {
       SetMode(test.TrustedKey(), 0666);
       return Signed(test);
     },
     24, "keys_unusable",
     "cannot use the public key KEYS/fleet.pub: KEYS/fleet.pub is writable by group and others"},
    {"KeyLinkedFromAFolderWritableByAll",
     [](RefusedImageTest& test) {
       std::filesystem::create_directory(test.Folder("open"));
       SetMode(test.Folder("open"), 0777);
       std::filesystem::rename(test.TrustedKey(), test.Folder("open/fleet.pub"));
       std::filesystem::create_symlink(test.Folder("open/fleet.pub"), test.TrustedKey());
       return Signed(test);
     },
     24, "keys_unusable",
     "cannot use the public key KEYS/fleet.pub: FOLDER/open is writable by group and others"},
    {"PublicKeyOptionWritableByAll",
     [](RefusedImageTest& test) {
       std::filesystem::copy_file(test.TrustedKey(), test.Folder("extra.pub"));
       SetMode(test.Folder("extra.pub"), 0666);
       Signed(test);
       return std::vector<std::string>{"--public-key", test.Folder("extra.pub")};
     },
     24, "keys_unusable", "FOLDER/extra.pub is writable by group and others"},
    // In a sticky folder such as /tmp anyone may add a file, but a key of another user's is
    // never trusted, nor any other key beside it.
    {"KeyPlantedByAnotherUser",
     [](RefusedImageTest& test) {
       SetMode(test.KeyFolder(), 01777);
       const MinisignTestKey planted;
       test.Trust(planted, "planted.pub");
       EXPECT_EQ(::chown((test.KeyFolder() + "/planted.pub").c_str(), files::kOrdinaryUid,
                         files::kOrdinaryGid),
                 0);
       test.PutSignature(planted.Sign(test.image_.Bytes()));
       return None();
     },
     24, "keys_unusable", "KEYS/planted.pub is owned by uid 65534", true},
    // Not the first of them silently: the folder is refused.
    {"TwoKeysUnderOneId",
     [](RefusedImageTest& test) {
       test.Trust(test.key_.SameIdOtherKey(), "other.pub");
       return Signed(test);
     },
     24, "keys_unusable", "KEYS/other.pub holds another key with the id "},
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
  if (refusal.needsRoot && !files::RunningAsRoot()) {
    GTEST_SKIP() << "only root can make a file another user's (nobody's)";
  }
  Trust(key_);
  std::vector<std::string> arguments = refusal.prepare(*this);
  arguments.insert(arguments.end(), {"--json", imagePath_});
  const UpdaterRun run = Run(arguments);

  std::string message = refusal.message;
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"SIG", imagePath_ + ".minisig"},
        {"IMAGE", imagePath_},
        {"KEYS", keys_},
        {"FOLDER/", folder_ / ""}}) {
    for (auto at = message.find(name); at != std::string::npos; at = message.find(name, at + 1)) {
      message.replace(at, name.size(), value);
    }
  }
  EXPECT_EQ(run.exitCode, refusal.exitCode) << run.err;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; the MCU was not touched\n"), std::string::npos) << run.err;
  EXPECT_EQ(mcu_.WireTraffic().bytesReceived, 0u);
  auto report = run.Json();  // not const: a missing field fails the test, not the program
  EXPECT_EQ(report["result"]["name"], refusal.statusName);
  EXPECT_EQ(report["mcu_state"]["state"], "untouched");
  EXPECT_EQ(report["image"]["signature"], nullptr);
  EXPECT_EQ(HistoryResults(), std::vector<std::string>{refusal.statusName});
  EXPECT_EQ(McuRecord().status, history::RecordRead::Status::kNone);

  // --info refuses nothing, but says that an update would refuse the image, and why: the
  // Mender module asks it before it leaves an MCU that runs the image as it is.
  arguments.insert(arguments.begin(), "--info");
  const UpdaterRun info = Run(arguments);
  EXPECT_EQ(info.exitCode, 0) << info.err;
  auto signature = info.Json()["image"]["signature"];
  EXPECT_EQ(signature["accepted"], false);
  EXPECT_NE(signature.value("why", "").find(message), std::string::npos) << signature;
  EXPECT_EQ(HistoryResults(), std::vector<std::string>{refusal.statusName});
}

// A folder such as /tmp, root's and sticky, is safe: no one can replace another's key there.
TEST_F(ImageSignatureTest, AKeyInAStickyFolderOfRootsIsTrusted) {
  if (!files::RunningAsRoot()) GTEST_SKIP() << "only root can make a folder root's";
  Trust(key_);
  SetMode(keys_, 01777);
  PutSignature(key_.Sign(image_.Bytes()));
  const UpdaterRun run = Run({imagePath_});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(FlashHolds(image_.Bytes()));
}

INSTANTIATE_TEST_SUITE_P(EachFault, RefusedImageTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kmr4150::mcu::test
