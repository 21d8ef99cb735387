// The updater's options and exit statuses have one source, the tables behind --help; the
// manual page must say the same and name every field of the JSON reports, the firmware page
// must name every option, and no reader's page lists the statuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SourceFile.h"
#include "mcu_update_cli/CommandLine.h"
#include "mcu_update_cli/ExitStatus.h"
#include "mcu_update_cli/UpdateReport.h"

namespace kmr4150::updater {
namespace {

using files::ReadSource;

// The lines of a manual page section, from its .SH line to the next one.
std::string ManSection(const std::string& page, const std::string& title) {
  const std::size_t start = page.find(".SH " + title + "\n");
  if (start == std::string::npos) return "";
  const std::size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end - start);
}

// The items of a section: what follows each .TP, its tag line first.
std::vector<std::vector<std::string>> TaggedItems(const std::string& section) {
  std::vector<std::vector<std::string>> items;
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    if (line == ".TP") {
      items.emplace_back();
    } else if (!items.empty() && line.rfind(".SH", 0) != 0 && line.rfind(".PP", 0) != 0) {
      items.back().push_back(line);
    }
  }
  return items;
}

// A roff line as it reads: a font macro's arguments (quoted ones whole) run together, the
// escapes of the dash undone and font changes dropped.
std::string Plain(const std::string& line) {
  std::string text = line;
  std::smatch macro;
  if (std::regex_match(line, macro, std::regex(R"(\.(?:B|I|BR|BI|IR|RB|RI) (.*))"))) {
    text.clear();
    const std::string arguments = macro[1];
    const std::regex argument(R"re("([^"]*)"|(\S+))re");
    for (auto it = std::sregex_iterator(arguments.begin(), arguments.end(), argument);
         it != std::sregex_iterator(); ++it) {
      text += (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    }
  }
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return std::regex_replace(text, std::regex(R"(\\f[BIR])"), "");
}

std::string Collapsed(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

struct DocumentedOption {
  std::string alias;
  std::string valueName;
  bool operator==(const DocumentedOption&) const = default;
};

TEST(UpdaterDocumentationTest, TheManualPageListsTheOptionsOfHelp) {
  std::map<std::string, DocumentedOption> fromTable;
  for (const OptionSpec& spec : OptionSpecs()) {
    std::string value(spec.valueName);
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fromTable[std::string(spec.name)] = {std::string(spec.alias), value};
    EXPECT_NE(UsageText().find(spec.name), std::string::npos) << spec.name;
  }
  std::map<std::string, DocumentedOption> fromPage;
  const std::string options = ManSection(ReadSource("docs/man/kmr4150-mcu-update.1"), "OPTIONS");
  ASSERT_FALSE(options.empty());
  for (const std::vector<std::string>& item : TaggedItems(options)) {
    ASSERT_FALSE(item.empty());
    const std::string tag = Plain(item.front());  // "--device path", "-q, --quiet"
    std::smatch match;
    ASSERT_TRUE(
        std::regex_match(tag, match, std::regex(R"((?:(-[a-z]), )?(--[a-z-]+)(?: (\w+))?)")))
        << tag;
    fromPage[match[2]] = {match[1], match[3]};
  }
  EXPECT_EQ(fromPage, fromTable);
}

TEST(UpdaterDocumentationTest, TheSynopsisShowsTheOptionsOfHelpWithTheirValues) {
  // The synopsis as it reads: "[--device path] [--retries n] ... --help | --version".
  std::string synopsis;
  std::istringstream lines(ManSection(ReadSource("docs/man/kmr4150-mcu-update.1"), "SYNOPSIS"));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) != 0 && line != ".br") synopsis += Plain(line) + " ";
  }
  std::map<std::string, std::set<std::string>> fromPage;
  const std::regex option(R"((--[a-z-]+)(?: ([a-z]+)\b)?)");
  for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), option);
       it != std::sregex_iterator(); ++it) {
    fromPage[(*it)[1]].insert((*it)[2]);
  }
  std::map<std::string, std::set<std::string>> fromTable;
  for (const OptionSpec& spec : OptionSpecs()) {
    std::string value(spec.valueName);
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fromTable[std::string(spec.name)].insert(value);
  }
  EXPECT_EQ(fromPage, fromTable) << synopsis;
}

TEST(UpdaterDocumentationTest, TheManualPageListsTheExitStatusesOfHelp) {
  const std::string statuses =
      ManSection(ReadSource("docs/man/kmr4150-mcu-update.1"), "EXIT STATUS");
  std::map<int, std::string> fromPage;
  for (const std::vector<std::string>& item : TaggedItems(statuses)) {
    ASSERT_GE(item.size(), 2u);
    std::string text;
    for (std::size_t i = 1; i < item.size(); ++i) text += Plain(item[i]) + " ";
    fromPage[std::stoi(Plain(item.front()))] = Collapsed(text);
  }
  std::map<int, std::string> fromTable;
  for (const ExitStatus& status : ExitStatuses()) {
    fromTable[status.code] =
        std::string(status.meaning) + "; name " + std::string(status.name) + " ";
    EXPECT_NE(UsageText().find(std::string(status.meaning)), std::string::npos) << status.meaning;
  }
  EXPECT_EQ(fromPage, fromTable);
}

TEST(UpdaterDocumentationTest, TheFirmwarePageNamesEveryOption) {
  const std::string page = Collapsed(ReadSource("docs/firmware.md"));
  ASSERT_FALSE(page.empty());
  for (const OptionSpec& spec : OptionSpecs()) {
    EXPECT_TRUE(std::regex_search(page, std::regex("[\\s`]" + std::string(spec.name) + "\\b")))
        << spec.name;
  }
}

// The pages people read before the manual page: the READMEs and docs/*.md.
std::vector<std::string> ReadersPages() {
  std::vector<std::string> pages = {"README.md", "ansible/README.md"};
  for (const auto& entry : std::filesystem::directory_iterator(KMR_SOURCE_DIR "/docs")) {
    if (entry.path().extension() == ".md")
      pages.push_back("docs/" + entry.path().filename().string());
  }
  return pages;
}

// The statuses are listed in the manual page and --help only, so that no third list can go
// stale; a reader's page points to the manual page instead.
TEST(UpdaterDocumentationTest, NoReadersPageListsTheExitStatuses) {
  const std::vector<std::string> pages = ReadersPages();
  ASSERT_GT(pages.size(), 2u);
  for (const std::string& path : pages) {
    const std::string page = Collapsed(ReadSource(path));
    ASSERT_FALSE(page.empty()) << path;
    EXPECT_EQ(page.find("Exit status:"), std::string::npos) << path;
    for (const ExitStatus& status : ExitStatuses()) {
      const std::string listed = std::to_string(status.code) + " " + std::string(status.meaning);
      EXPECT_EQ(page.find(listed), std::string::npos) << path << ": " << listed;
    }
  }
}

// Every key of the reports, nested ones too.
void CollectKeys(const nlohmann::json& value, std::set<std::string>& keys) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      keys.insert(key);
      CollectKeys(member, keys);
    }
  } else if (value.is_array()) {
    for (const auto& element : value) CollectKeys(element, keys);
  }
}

TEST(UpdaterDocumentationTest, TheManualPageNamesEveryFieldOfTheReports) {
  UpdateOutcome outcome;
  mcu::McuInformation answered;
  answered.mode = {0, 1};
  answered.deviceInfo = {std::array<std::string, 5>{}, 1};
  outcome.mcuBefore = answered;
  mcu::McuInformation unanswered;
  unanswered.mode.code = -4;
  outcome.mcuAfter = unanswered;
  const PhaseLog::Phase phases[] = {{UpdateStep::kLoadImage}};
  std::set<std::string> keys;
  const ReportedImage image{"image.bin", 70000, "ab", "V1", "EA30324DF6B1952A", "release 2"};
  CollectKeys(nlohmann::json::parse(UpdateReport(outcome, phases, "/dev/ttyS4", image,
                                                 {kExitWriteFailed, "m", true})),
              keys);
  ReportedImage unchecked = image;
  unchecked.signerKeyId.reset();
  unchecked.signatureUncheckedWhy = "there is no key folder /etc/kmr4150/firmware-keys";
  CollectKeys(nlohmann::json::parse(UpdateReport(outcome, phases, "/dev/ttyS4", unchecked,
                                                 {kExitSuccess, "m", true})),
              keys);
  CollectKeys(
      nlohmann::json::parse(InfoReport("/dev/ttyS4", outcome.mcuBefore, image,
                                       RunsImageAnswer{RunsImage::kYes, "r"}, {kExitSuccess, "m"})),
      keys);
  history::HistoryRead history{history::HistoryRead::Status::kRead, {}, {}};
  history.entries.push_back({1, "updated", 0, {{"time", 1}, {"result", "updated"}, {"status", 0}}});
  history::RecordRead record{history::RecordRead::Status::kRead, {}, {}};
  record.record.serial = "SIM-000001";
  record.record.lastUpdate = history::FirmwareRecord{};
  record.record.lastUpdate->sha256 = std::string(64, 'a');
  record.record.lastUpdate->mcuDeviceInformation = std::array<std::string, 5>{};
  record.record.flashChangedSince = history::FlashChange{2, "/srv/fw.bin", "ab", "write_failed"};
  CollectKeys(
      nlohmann::json::parse(HistoryReport(
          "/var/lib/kmr4150", history, {{"/var/lib/kmr4150/r.json", record}}, {kExitSuccess, "m"})),
      keys);
  CollectKeys(nlohmann::json::parse(RefusalReport({kExitUsage, "m"})), keys);
  ReadBackOutcome readBack;
  readBack.mcuBefore = answered;
  readBack.mcuAfter = answered;
  readBack.blocksTotal = readBack.blocksCompared = readBack.blocksDiffering = 1;
  readBack.firstDifferingAddress = 0x08010000;
  CollectKeys(nlohmann::json::parse(
                  ReadBackReport("/dev/ttyS4", image, readBack, {kExitReadBackDiffers, "m", true})),
              keys);

  const std::string section =
      Plain(ManSection(ReadSource("docs/man/kmr4150-mcu-update.1"), "JSON REPORT"));
  for (const std::string& key : keys) {
    EXPECT_TRUE(std::regex_search(section, std::regex("\\b" + key + "\\b"))) << key;
  }
}

}  // namespace
}  // namespace kmr4150::updater
