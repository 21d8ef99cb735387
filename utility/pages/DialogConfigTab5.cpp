#include "DialogConfigTab5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "../AddressTexts.h"
#include "../ChoiceList.h"
#include "../DeviceText.h"
#include "../FieldTexts.h"
#include "../IpAddressControl.h"
#include "../QueryRows.h"
#include "../resources/ConfigTab5Template.h"
#include "BoardFacts.h"
#include "CallGroup.h"
#include "DeviceResult.h"
#include "DottedAddress.h"
#include "KMR4150.h"

namespace kmr4150 {
namespace {

using namespace config_tab5;

// What each editable field can send: the buffer "Set" reads it into, less the terminator.
constexpr TextLimit BytesOf(const settings::Setting& setting) {
  return {static_cast<qsizetype>(setting.maxBytes), TextUnit::kUtf8Byte};
}
constexpr TextLimit kApnLimit = BytesOf(settings::kApn);
constexpr TextLimit kServerPortLimit{15, TextUnit::kUtf8Byte};
constexpr TextLimit kMachineNameLimit = BytesOf(settings::kMachineName);
// One entry serves every phone slot, so the first slot's setting gives the limit for all of them.
constexpr TextLimit kPhoneNumberLimit = BytesOf(settings::kPhoneNumbers[0]);
constexpr TextLimit kSmsAsciiLimit{settings::kSmsAsciiBytes, TextUnit::kUtf8Byte};
// Counted in UTF-16 units and not in bytes: "é" takes one unit here but two bytes under the ASCII
// limit, and a character outside the basic plane takes two units.
constexpr TextLimit kSmsUnicodeLimit{settings::kSmsUnicodeUnits, TextUnit::kUtf16Unit};

constexpr int kFullProgress = 100;

// Where the progress bar stands once the row at index is done: the staged read moves it there
// after the row's query, "Get" and "Set" before their call of the same row.
int ProgressAt(std::size_t index, std::size_t rows) {
  return static_cast<int>(index * kFullProgress / (rows - 1));
}

// Prefers the list's own wording and falls back to the number, so a value the list does not offer
// is still shown. With "%d Second", an unlisted 45 reads "45 Second". The format must take exactly
// one int, as the value is its only argument.
QString ListTextOrNumber(const settings::Setting& setting, std::int32_t value,
                         const char* numberFormat) {
  return ChoiceItem(setting, value).value_or(QString::asprintf(numberFormat, value));
}

QStringList PhoneSlotItems() {
  QStringList items;
  for (const std::string& item : settings::PhoneSlotItems()) items << QString::fromStdString(item);
  return items;
}

// Reads the one value of a setting's group: the value, or nothing when the getter failed.
std::optional<settings::Value> ReadOne(const settings::Setting& setting) {
  settings::Value value;
  // The span covers a single value, so this suits only settings that form a group of their own.
  // Phone numbers and the SMS coding and text go through their own functions instead.
  if (!settings::GroupOf(setting).read(std::span(&value, 1)).Succeeded()) return std::nullopt;
  return value;
}

// Gives an empty text for a failed read, so callers must pass on has_value() to tell that from a
// text that is really empty. The setting must be a text one, as std::get throws when the value
// holds another type.
std::string TextOf(const std::optional<settings::Value>& value) {
  return value ? std::get<std::string>(*value) : std::string();
}

// The number counterpart of TextOf: 0 for a failed read is only a filler, and callers test the
// optional before they show it.
std::int32_t CodeOf(const std::optional<settings::Value>& value) {
  return value ? std::get<std::int32_t>(*value) : 0;
}

// Takes the value by copy, which gives the one-element span storage that lasts for the whole
// write.
bool WriteOne(const settings::Setting& setting, settings::Value value) {
  return settings::GroupOf(setting).write(std::span(&value, 1)).Succeeded();
}

}  // namespace

std::span<const CDialogConfigTab5::Row> CDialogConfigTab5::Rows() {
  using Page = CDialogConfigTab5;
  namespace s = settings;
  static const Row rows[] = {
      {"ReadAPN", "WWAN APN", &s::kApn, kApn, kApnEntry, &Page::ReadText, &Page::WriteText},
      {"ReadDNS1", "WWAN DNS1", &s::kDns1, kDns1, kDns1Entry, &Page::ReadAddress,
       &Page::WriteAddress},
      {"ReadDNS2", "WWAN DNS2", &s::kDns2, kDns2, kDns2Entry, &Page::ReadAddress,
       &Page::WriteAddress},
      {"ReadServerIP", "Server IP", &s::kServerIp, kServerIp, kServerIpEntry, &Page::ReadAddress,
       &Page::WriteAddress},
      {"ReadServerPort", "Server Port", &s::kServerPort, kServerPort, kServerPortEntry,
       &Page::ReadPort, &Page::WritePort},
      {"ReadMachineName", "Machine Name", &s::kMachineName, kMachineName, kMachineNameEntry,
       &Page::ReadText, &Page::WriteText},
      // The slot chosen now picks the setting.
      {"ReadPhoneNumber", "Phone Number", &s::kPhoneNumbers[0], kPhoneNumber, kPhoneNumberEntry,
       &Page::ReadPhoneNumber, &Page::WritePhoneNumber},
      {"ReadTrackerStatus", "Tracker", &s::kTracker, kTrackerStatus, kTrackerChoice,
       &Page::ReadSwitch, &Page::WriteChoice},
      {"ReadTrackerMode", "Tracker Mode", &s::kTrackerMode, kTrackerMode, kTrackerModeChoice,
       &Page::ReadMode, &Page::WriteChoice},
      {"ReadTrackerDelayTime", "Activation Time", &s::kTrackerActivationTime, kActivationTime,
       kActivationTimeChoice, &Page::ReadSecondsOrList, &Page::WriteChoice},
      {"ReadTrackerResponseTime", "Send Period", &s::kTrackerSendPeriod, kSendPeriod,
       kSendPeriodChoice, &Page::ReadSecondsOrList, &Page::WriteChoice},
      {"ReadTrackerThreshtap", "Acceleration Force", &s::kTrackerAccelerationForce,
       kAccelerationForce, kAccelerationForceChoice, &Page::ReadNumberOrList, &Page::WriteChoice},
      {"ReadTrackerAngle", "Tilt Angle", &s::kTrackerTiltAngle, kTiltAngle, kTiltAngleChoice,
       &Page::ReadNumberOrList, &Page::WriteChoice},
      {"ReadSMSStatus", "SMS", &s::kSms, kSmsStatus, kSmsChoice, &Page::ReadSwitch,
       &Page::WriteChoice},
      {"ReadSMSCodingType", "SMS Coding Type", &s::kSmsCoding, kSmsCodingType, kSmsCodingTypeChoice,
       &Page::ReadSmsCoding, &Page::WriteSmsCoding},
      {"ReadSMSContent", "SMS Content", &s::kSmsText, kSmsContent, kSmsContentEntry,
       &Page::ReadSmsContent, &Page::WriteSmsContent},
      {"ReadIMEI", "IMEI", nullptr, kImei, {}, &Page::ReadImei, nullptr},
  };
  return rows;
}

StagedReadPlan CDialogConfigTab5::Plan(CDialogConfigTab5& page) {
  StagedReadPlan plan;
  plan.stepIntervalMs = 100;
  plan.startedWhen = StartedWhen::kAtClosingStep;
  const std::span<const Row> rows = Rows();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    plan.steps.push_back([self = &page, &row = rows[index], index, count = rows.size()] {
      (self->*row.read)(row);
      self->SetProgress(ProgressAt(index, count));
    });
  }
  return plan;
}

void CDialogConfigTab5::Query(std::string_view name) {
  const Row& row = QueryRow(Rows(), name);
  (this->*row.read)(row);
}

CDialogConfigTab5::CDialogConfigTab5(QWidget& parent, const Platform& platform)
    : StagedReadPage(kConfigTab5Template, parent, platform.timers, Plan(*this)),
      sleeper_(platform.sleeper),
      messageBoxes_(platform.messageBoxes),
      boardWrites_(platform.boardWrites) {}

void CDialogConfigTab5::OnControlsBuilt() {
  // The lists before and after the editable fields' defaults, in the page's order.
  const std::span<const ChoiceListSource> lists(kConfigTab5Lists);
  // The slot list has no row in kConfigTab5Lists, so it is filled on its own, with the first slot
  // selected.
  FillChoiceList(Controls()[kPhoneSlotChoice], PhoneSlotItems(), 0);
  // The first four rows are the tracker, its mode, SMS and the SMS coding; the other four follow
  // after the entries' defaults. Reordering kConfigTab5Lists changes which lists fall on each side
  // of this split.
  FillChoiceLists(Controls(), lists.first(4));
  // These defaults are more than decoration: an entry whose read fails keeps its default, and
  // "Set" then sends it.
  Controls().SetText(kApnEntry, QStringLiteral("internet"));
  for (const IpAddressId id : {kDns1Entry, kDns2Entry, kServerIpEntry})
    Controls()[id].SetAddress(0);
  Controls().SetText(kServerPortEntry, QStringLiteral("0"));
  FillChoiceLists(Controls(), lists.subspan(4));
  SetProgress(0);

  SetInputLimit(Controls()[kApnEntry], kApnLimit);
  SetInputLimit(Controls()[kServerPortEntry], kServerPortLimit);
  SetInputLimit(Controls()[kMachineNameEntry], kMachineNameLimit);
  SetInputLimit(Controls()[kPhoneNumberEntry], kPhoneNumberLimit);
  // Called once by hand because the signal is connected only afterwards, and placed after the
  // lists are filled because it reads the selected coding.
  LimitSmsContentToCoding();
  connect(&Controls()[kSmsCodingTypeChoice], &QComboBox::currentTextChanged, this,
          &CDialogConfigTab5::LimitSmsContentToCoding);

  OnClicked(kSetAll, &CDialogConfigTab5::OnSetAll);
  OnClicked(kGetAll, &CDialogConfigTab5::OnGetAll);
}

// Works for the lists that have a row in kConfigTab5Lists; the phone slot list has none and is
// read through PhoneSlot.
std::int32_t CDialogConfigTab5::Selection(ComboId combo) const {
  return SelectedCode(Controls(), kConfigTab5Lists, combo);
}

std::int32_t CDialogConfigTab5::PhoneSlot() const {
  return SelectedIndex(Controls()[kPhoneSlotChoice]);
}

// Every selection other than Unicode, including none at all, gets the ASCII limit.
void CDialogConfigTab5::LimitSmsContentToCoding() {
  const std::int32_t coding = Selection(kSmsCodingTypeChoice);
  SetInputLimit(Controls()[kSmsContentEntry],
                coding == settings::kSmsUnicodeCoding ? kSmsUnicodeLimit : kSmsAsciiLimit);
}

void CDialogConfigTab5::SetProgress(int position) { Controls()[kProgress].setValue(position); }

void CDialogConfigTab5::Pause() { sleeper_.Sleep(kPauseMs, Controls()[kProgress]); }

// Moves the bar to its end before the message box opens, so the box never stands over a
// half-filled bar. "Get" and "Set" both end here, whether or not some calls failed.
void CDialogConfigTab5::Finish(const QString& text) {
  SetProgress(kFullProgress);
  emit ResultText(text);
  messageBoxes_.Show(this, text);
}

// ---- Queries ----

bool CDialogConfigTab5::ShowRead(bool read, const Row& row, const QString& text) {
  std::visit([&](auto field) { Controls().SetText(field, read ? text : kFailedReadText); },
             row.field);
  return read && FillsEntries();
}

template <ControlKind Kind, class Sent>
void CDialogConfigTab5::FillEntry(ControlId<Kind> entry, const QString& text, const Sent& sent) {
  // The input limit is for what the user types. It is lifted here so that a longer text from the
  // device is shown whole and not cut.
  WithLimitLifted(Controls()[entry], [&] { Controls().SetText(entry, text); });
  // As the field shows it: an edit box may show some characters otherwise.
  deviceTexts_[entry.value].Hold(Controls().Text(entry), sent);
}

void CDialogConfigTab5::ShowTextRead(bool read, const Row& row, std::span<const char> buffer) {
  const QString text = DeviceText(buffer);
  if (ShowRead(read, row, text)) FillEntry(std::get<EditId>(row.entry), text, DeviceBytes(buffer));
}

void CDialogConfigTab5::ReadText(const Row& row) {
  const auto text = ReadOne(*row.setting);
  ShowTextRead(text.has_value(), row, TextOf(text));
}

void CDialogConfigTab5::ReadAddress(const Row& row) {
  const auto address = ReadOne(*row.setting);
  const std::string text = TextOf(address);
  if (ShowRead(address.has_value(), row, DeviceText(text))) {
    Controls()[std::get<IpAddressId>(row.entry)].SetAddress(settings::ParseDottedAddress(text));
  }
}

void CDialogConfigTab5::ReadPort(const Row& row) {
  const auto port = ReadOne(*row.setting);
  const QString number = QString::number(CodeOf(port));
  if (ShowRead(port.has_value(), row, number)) {
    Controls().SetText(std::get<EditId>(row.entry), number);
  }
}

void CDialogConfigTab5::ReadPhoneNumber(const Row& row) {
  // The slot chosen now; choosing another slot reads nothing by itself.
  std::string number;
  const bool read = settings::ReadPhoneNumber(PhoneSlot(), number).Succeeded();
  ShowTextRead(read, row, number);
}

void CDialogConfigTab5::ReadSwitch(const Row& row) {
  const auto on = ReadOne(*row.setting);
  ShowRead(on.has_value(), row, DisableEnableText(CodeOf(on)));
}

void CDialogConfigTab5::ReadMode(const Row& row) {
  const auto mode = ReadOne(*row.setting);
  ShowRead(mode.has_value(), row, ChoiceItem(*row.setting, CodeOf(mode)).value_or(kUndefinedText));
}

void CDialogConfigTab5::ShowListOrNumber(const Row& row, const char* numberFormat) {
  const auto code = ReadOne(*row.setting);
  ShowRead(code.has_value(), row, ListTextOrNumber(*row.setting, CodeOf(code), numberFormat));
}

void CDialogConfigTab5::ReadSecondsOrList(const Row& row) { ShowListOrNumber(row, "%d Second"); }

void CDialogConfigTab5::ReadNumberOrList(const Row& row) { ShowListOrNumber(row, "%d"); }

void CDialogConfigTab5::ReadSmsCoding(const Row& row) {
  std::int32_t coding = 0;
  if (!settings::ReadSmsCoding(coding).Succeeded()) {
    ShowRead(false, row, QString());
    return;
  }
  // Only a reported coding is kept: a failed read leaves the last one.
  smsCodingType_ = coding;
  ShowRead(true, row,
           coding == settings::kSmsAsciiCoding     ? QStringLiteral("ASCII Code")
           : coding == settings::kSmsUnicodeCoding ? QStringLiteral("Unicode")
                                                   : kUndefinedText);
}

void CDialogConfigTab5::ReadSmsContent(const Row& row) {
  const auto entry = std::get<MultiLineEditId>(row.entry);
  if (smsCodingType_ == settings::kSmsAsciiCoding) {
    std::string bytes;
    const bool read = settings::ReadSmsAsciiText(bytes).Succeeded();
    const QString text = DeviceText(bytes);
    if (ShowRead(read, row, text)) FillEntry(entry, text, DeviceBytes(bytes));
  } else if (smsCodingType_ == settings::kSmsUnicodeCoding) {
    std::u16string units;
    const bool read = settings::ReadSmsUnicodeText(units).Succeeded();
    const QString text = DeviceText(units);
    if (ShowRead(read, row, text)) FillEntry(entry, text, text);
  } else {
    ShowRead(false, row, QString());
  }
}

void CDialogConfigTab5::ReadImei(const Row& row) {
  const settings::TextRead imei = settings::ReadImei();
  std::visit(
      [&](auto field) {
        Controls().SetText(field,
                           imei.outcome.Succeeded() ? DeviceText(imei.text) : kFailedReadText);
      },
      row.field);
}

// ---- "Get" ----

void CDialogConfigTab5::OnGetAll() {
  const std::span<const Row> rows = Rows();
  for (const Row& row : rows)
    std::visit([&](auto field) { Controls().SetText(field, QString()); }, row.field);
  repaint();  // the emptied fields show before the device is asked
  for (std::size_t index = 0; index < rows.size(); ++index) {
    SetProgress(ProgressAt(index, rows.size()));
    (this->*rows[index].read)(rows[index]);
    if (index + 1 < rows.size()) Pause();
  }
  Finish(QStringLiteral("Get all data finished."));
}

// ---- "Set" ----

void CDialogConfigTab5::OnSetAll() {
  const std::span<const Row> rows = Rows();
  QStringList failed;
  const bool ran = boardWrites_.Run([&] {
    bool first = true;
    for (std::size_t index = 0; index < rows.size(); ++index) {
      const Row& row = rows[index];
      if (row.write == nullptr) continue;
      if (!first) Pause();
      first = false;
      SetProgress(ProgressAt(index, rows.size()));
      if (!(this->*row.write)(row)) failed << QString::fromUtf8(row.label);
    }
  });
  if (!ran) {
    for (const Row& row : rows) {
      if (row.write != nullptr) failed << QString::fromUtf8(row.label);
    }
  }
  Finish(failed.isEmpty() ? QStringLiteral("Set all data finished.")
                          : QStringLiteral("Set all data finished, but these failed: %1.")
                                .arg(failed.join(QStringLiteral(", "))));
}

const HeldDeviceText& CDialogConfigTab5::DeviceTextOf(int entry) const {
  // Stands for entries that no read has filled. Being static, it can be returned by reference, and
  // the map needs no new entry in a const method.
  static const HeldDeviceText kNoneSent;
  const auto found = deviceTexts_.find(entry);
  return found != deviceTexts_.end() ? found->second : kNoneSent;
}

template <ControlKind Kind>
QByteArray CDialogConfigTab5::BytesToSend(ControlId<Kind> entry, TextLimit limit) const {
  // Compares against the entry's text as it is now, so an unedited entry sends the device's own
  // bytes and an edited one sends its text within the limit.
  return DeviceTextOf(entry.value).Bytes(Controls().Text(entry), limit.max);
}

bool CDialogConfigTab5::WriteText(const Row& row) {
  const QByteArray bytes = BytesToSend(std::get<EditId>(row.entry), BytesOf(*row.setting));
  return WriteOne(*row.setting, bytes.toStdString());
}

bool CDialogConfigTab5::WriteAddress(const Row& row) {
  const std::uint32_t address = Controls()[std::get<IpAddressId>(row.entry)].Address();
  return WriteOne(*row.setting, settings::FormatDottedAddress(address));
}

bool CDialogConfigTab5::WritePort(const Row& row) {
  // A text that is no port number is not sent, and counts as failed.
  const auto port = ParsePortNumber(Controls().Text(std::get<EditId>(row.entry)));
  return port && WriteOne(*row.setting, *port);
}

bool CDialogConfigTab5::WritePhoneNumber(const Row& row) {
  const QByteArray bytes = BytesToSend(std::get<EditId>(row.entry), BytesOf(*row.setting));
  return settings::WritePhoneNumber(PhoneSlot(), bytes.toStdString()).Succeeded();
}

bool CDialogConfigTab5::WriteChoice(const Row& row) {
  return WriteOne(*row.setting, Selection(std::get<ComboId>(row.entry)));
}

bool CDialogConfigTab5::WriteSmsCoding(const Row& row) {
  return settings::WriteSmsCoding(Selection(std::get<ComboId>(row.entry))).Succeeded();
}

bool CDialogConfigTab5::WriteSmsContent(const Row& row) {
  // The coding chosen now decides, not the one the device last reported, and the text is cut
  // to what that coding sends.
  const auto entry = std::get<MultiLineEditId>(row.entry);
  const std::int32_t coding = Selection(kSmsCodingTypeChoice);
  if (coding == settings::kSmsAsciiCoding) {
    return settings::WriteSmsAsciiText(BytesToSend(entry, kSmsAsciiLimit).toStdString())
        .Succeeded();
  }
  if (coding == settings::kSmsUnicodeCoding) {
    const QString message =
        DeviceTextOf(entry.value).Wide(Controls().Text(entry), kSmsUnicodeLimit.max);
    return settings::WriteSmsUnicodeText(
               std::u16string_view(reinterpret_cast<const char16_t*>(message.utf16()),
                                   static_cast<std::size_t>(message.size())))
        .Succeeded();
  }
  return true;  // no coding chosen: no text to send
}

}  // namespace kmr4150
