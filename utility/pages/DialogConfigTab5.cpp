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
#include "../resources/ConfigTab5Template.h"
#include "CallGroup.h"
#include "DeviceResult.h"
#include "DottedAddress.h"
#include "KMR4150.h"

namespace kmr4150 {
namespace {

using namespace config_tab5;

// The buffer the device writes the IMEI into, in bytes; the settings' buffers are their
// groups'.
constexpr std::int32_t kImeiBuffer = 32;

// What each editable field can send: the buffer "Set" reads it into, less the terminator.
constexpr TextLimit BytesOf(const settings::Setting& setting) {
  return {static_cast<qsizetype>(setting.maxBytes), TextUnit::kUtf8Byte};
}
constexpr TextLimit kApnLimit = BytesOf(settings::kApn);
constexpr TextLimit kServerPortLimit{15, TextUnit::kUtf8Byte};
constexpr TextLimit kMachineNameLimit = BytesOf(settings::kMachineName);
constexpr TextLimit kPhoneNumberLimit = BytesOf(settings::kPhoneNumbers[0]);
constexpr TextLimit kSmsAsciiLimit{settings::kSmsAsciiBytes, TextUnit::kUtf8Byte};
constexpr TextLimit kSmsUnicodeLimit{settings::kSmsUnicodeUnits, TextUnit::kUtf16Unit};

constexpr int kFullProgress = 100;

// Where the progress bar stands once the query at index is done: the staged read moves it
// there after the query, "Get" and "Set" before their call of the same setting.
constexpr int ProgressAt(std::size_t index) {
  return static_cast<int>(index * kFullProgress / (CDialogConfigTab5::kQueryCount - 1));
}

// The fields that show what the device reports, as "Get" empties them.
constexpr FieldId kReportedFields[] = {
    kApn,         kDns1,          kDns2,        kServerIp,       kServerPort, kMachineName,
    kPhoneNumber, kTrackerStatus, kTrackerMode, kActivationTime, kSendPeriod, kAccelerationForce,
    kTiltAngle,   kImei,          kSmsStatus,   kSmsCodingType};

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
  if (!settings::GroupOf(setting).read(std::span(&value, 1)).Succeeded()) return std::nullopt;
  return value;
}

std::string TextOf(const std::optional<settings::Value>& value) {
  return value ? std::get<std::string>(*value) : std::string();
}

std::int32_t CodeOf(const std::optional<settings::Value>& value) {
  return value ? std::get<std::int32_t>(*value) : 0;
}

bool WriteOne(const settings::Setting& setting, settings::Value value) {
  return settings::GroupOf(setting).write(std::span(&value, 1)).Succeeded();
}

bool WriteText(const settings::Setting& setting, const QByteArray& bytes) {
  return WriteOne(setting, bytes.toStdString());
}

bool WriteAddress(const settings::Setting& setting, std::uint32_t address) {
  return WriteOne(setting, settings::FormatDottedAddress(address));
}

}  // namespace

const std::array<CDialogConfigTab5::Query, CDialogConfigTab5::kQueryCount>
    CDialogConfigTab5::kQueries{
        &CDialogConfigTab5::ReadAPN,
        &CDialogConfigTab5::ReadDNS1,
        &CDialogConfigTab5::ReadDNS2,
        &CDialogConfigTab5::ReadServerIP,
        &CDialogConfigTab5::ReadServerPort,
        &CDialogConfigTab5::ReadMachineName,
        &CDialogConfigTab5::ReadPhoneNumber,
        &CDialogConfigTab5::ReadTrackerStatus,
        &CDialogConfigTab5::ReadTrackerMode,
        &CDialogConfigTab5::ReadTrackerDelayTime,
        &CDialogConfigTab5::ReadTrackerResponseTime,
        &CDialogConfigTab5::ReadTrackerThreshtap,
        &CDialogConfigTab5::ReadTrackerAngle,
        &CDialogConfigTab5::ReadSMSStatus,
        &CDialogConfigTab5::ReadSMSCodingType,
        &CDialogConfigTab5::ReadSMSContent,
        &CDialogConfigTab5::ReadIMEI,
    };

const std::array<CDialogConfigTab5::SetRow, CDialogConfigTab5::kQueryCount - 1>
    CDialogConfigTab5::kSetRows{{
        {"WWAN APN", &CDialogConfigTab5::WriteAPN},
        {"WWAN DNS1", &CDialogConfigTab5::WriteDNS1},
        {"WWAN DNS2", &CDialogConfigTab5::WriteDNS2},
        {"Server IP", &CDialogConfigTab5::WriteServerIP},
        {"Server Port", &CDialogConfigTab5::WriteServerPort},
        {"Machine Name", &CDialogConfigTab5::WriteMachineName},
        {"Phone Number", &CDialogConfigTab5::WritePhoneNumber},
        {"Tracker", &CDialogConfigTab5::WriteTrackerControl},
        {"Tracker Mode", &CDialogConfigTab5::WriteTrackerMode},
        {"Activation Time", &CDialogConfigTab5::WriteTrackerDelayTime},
        {"Send Period", &CDialogConfigTab5::WriteTrackerResponseTime},
        {"Acceleration Force", &CDialogConfigTab5::WriteTrackerThreshtap},
        {"Tilt Angle", &CDialogConfigTab5::WriteTrackerAngle},
        {"SMS", &CDialogConfigTab5::WriteSMSControl},
        {"SMS Coding Type", &CDialogConfigTab5::WriteSMSCodingType},
        {"SMS Content", &CDialogConfigTab5::WriteSMSContent},
    }};

StagedReadPlan CDialogConfigTab5::Plan(CDialogConfigTab5& page) {
  StagedReadPlan plan;
  plan.stepIntervalMs = 100;
  plan.startedWhen = StartedWhen::kAtClosingStep;
  for (std::size_t index = 0; index < kQueryCount; ++index) {
    plan.steps.push_back([self = &page, index] {
      (self->*kQueries[index])();
      self->SetProgress(ProgressAt(index));
    });
  }
  return plan;
}

CDialogConfigTab5::CDialogConfigTab5(QWidget& parent, const Platform& platform)
    : StagedReadPage(kConfigTab5Template, parent, platform.timers, Plan(*this)),
      sleeper_(platform.sleeper),
      messageBoxes_(platform.messageBoxes),
      boardWrites_(platform.boardWrites) {}

void CDialogConfigTab5::OnControlsBuilt() {
  // The lists before and after the editable fields' defaults, in the page's order.
  const std::span<const ChoiceListSource> lists(kConfigTab5Lists);
  FillChoiceList(Controls()[kPhoneSlotChoice], PhoneSlotItems(), 0);
  FillChoiceLists(Controls(), lists.first(4));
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
  LimitSmsContentToCoding();
  connect(&Controls()[kSmsCodingTypeChoice], &QComboBox::currentTextChanged, this,
          &CDialogConfigTab5::LimitSmsContentToCoding);

  OnClicked(kSetAll, &CDialogConfigTab5::OnSetAll);
  OnClicked(kGetAll, &CDialogConfigTab5::OnGetAll);
}

std::int32_t CDialogConfigTab5::Selection(ComboId combo) const {
  return SelectedCode(Controls(), kConfigTab5Lists, combo);
}

std::int32_t CDialogConfigTab5::PhoneSlot() const {
  return SelectedIndex(Controls()[kPhoneSlotChoice]);
}

void CDialogConfigTab5::LimitSmsContentToCoding() {
  const std::int32_t coding = Selection(kSmsCodingTypeChoice);
  SetInputLimit(Controls()[kSmsContentEntry],
                coding == settings::kSmsUnicodeCoding ? kSmsUnicodeLimit : kSmsAsciiLimit);
}

void CDialogConfigTab5::SetProgress(int position) { Controls()[kProgress].setValue(position); }

void CDialogConfigTab5::Pause() { sleeper_.Sleep(kPauseMs, Controls()[kProgress]); }

void CDialogConfigTab5::Finish(const QString& text) {
  SetProgress(kFullProgress);
  emit ResultText(text);
  messageBoxes_.Show(this, text);
}

// ---- Queries ----

template <ControlKind Kind>
bool CDialogConfigTab5::ShowRead(bool read, ControlId<Kind> field, const QString& text) {
  Controls().SetText(field, read ? text : kFailedReadText);
  return read && FillsEntries();
}

template <ControlKind Kind, class Sent>
void CDialogConfigTab5::FillEntry(ControlId<Kind> entry, const QString& text, const Sent& sent) {
  WithLimitLifted(Controls()[entry], [&] { Controls().SetText(entry, text); });
  // As the field shows it: an edit box may show some characters otherwise.
  deviceTexts_[entry.value].Hold(Controls().Text(entry), sent);
}

void CDialogConfigTab5::ShowTextRead(bool read, FieldId field, EditId entry,
                                     std::span<const char> buffer) {
  const QString text = DeviceText(buffer);
  if (ShowRead(read, field, text)) FillEntry(entry, text, DeviceBytes(buffer));
}

void CDialogConfigTab5::ReadAPN() {
  const auto apn = ReadOne(settings::kApn);
  ShowTextRead(apn.has_value(), kApn, kApnEntry, TextOf(apn));
}

void CDialogConfigTab5::ShowAddressRead(bool read, FieldId field, IpAddressId entry,
                                        std::span<const char> buffer) {
  if (ShowRead(read, field, DeviceText(buffer))) {
    const std::string_view text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    Controls()[entry].SetAddress(settings::ParseDottedAddress(text));
  }
}

void CDialogConfigTab5::ReadAddress(const settings::Setting& setting, FieldId field,
                                    IpAddressId entry) {
  const auto address = ReadOne(setting);
  ShowAddressRead(address.has_value(), field, entry, TextOf(address));
}

void CDialogConfigTab5::ReadDNS1() { ReadAddress(settings::kDns1, kDns1, kDns1Entry); }

void CDialogConfigTab5::ReadDNS2() { ReadAddress(settings::kDns2, kDns2, kDns2Entry); }

void CDialogConfigTab5::ReadServerIP() {
  ReadAddress(settings::kServerIp, kServerIp, kServerIpEntry);
}

void CDialogConfigTab5::ReadServerPort() {
  const auto port = ReadOne(settings::kServerPort);
  const QString number = QString::number(CodeOf(port));
  if (ShowRead(port.has_value(), kServerPort, number)) Controls().SetText(kServerPortEntry, number);
}

void CDialogConfigTab5::ReadMachineName() {
  const auto name = ReadOne(settings::kMachineName);
  ShowTextRead(name.has_value(), kMachineName, kMachineNameEntry, TextOf(name));
}

void CDialogConfigTab5::ReadPhoneNumber() {
  // The slot chosen now; choosing another slot reads nothing by itself.
  std::string number;
  const bool read = settings::ReadPhoneNumber(PhoneSlot(), number).Succeeded();
  ShowTextRead(read, kPhoneNumber, kPhoneNumberEntry, number);
}

void CDialogConfigTab5::ReadTrackerStatus() {
  const auto on = ReadOne(settings::kTracker);
  Controls().SetText(kTrackerStatus, on ? DisableEnableText(CodeOf(on)) : kFailedReadText);
}

void CDialogConfigTab5::ReadTrackerMode() {
  const auto mode = ReadOne(settings::kTrackerMode);
  Controls().SetText(
      kTrackerMode, mode ? ChoiceItem(settings::kTrackerMode, CodeOf(mode)).value_or(kUndefinedText)
                         : kFailedReadText);
}

void CDialogConfigTab5::ShowListOrNumber(const settings::Setting& setting, FieldId field,
                                         const char* numberFormat) {
  const auto code = ReadOne(setting);
  Controls().SetText(
      field, code ? ListTextOrNumber(setting, CodeOf(code), numberFormat) : kFailedReadText);
}

void CDialogConfigTab5::ReadTrackerDelayTime() {
  ShowListOrNumber(settings::kTrackerActivationTime, kActivationTime, "%d Second");
}

void CDialogConfigTab5::ReadTrackerResponseTime() {
  ShowListOrNumber(settings::kTrackerSendPeriod, kSendPeriod, "%d Second");
}

void CDialogConfigTab5::ReadTrackerThreshtap() {
  ShowListOrNumber(settings::kTrackerAccelerationForce, kAccelerationForce, "%d");
}

void CDialogConfigTab5::ReadTrackerAngle() {
  ShowListOrNumber(settings::kTrackerTiltAngle, kTiltAngle, "%d");
}

void CDialogConfigTab5::ReadSMSStatus() {
  const auto on = ReadOne(settings::kSms);
  Controls().SetText(kSmsStatus, on ? DisableEnableText(CodeOf(on)) : kFailedReadText);
}

void CDialogConfigTab5::ReadSMSCodingType() {
  std::int32_t coding = 0;
  if (!settings::ReadSmsCoding(coding).Succeeded()) {
    Controls().SetText(kSmsCodingType, kFailedReadText);
    return;
  }
  // Only a reported coding is kept: a failed read leaves the last one.
  smsCodingType_ = coding;
  Controls().SetText(kSmsCodingType,
                     coding == settings::kSmsAsciiCoding     ? QStringLiteral("ASCII Code")
                     : coding == settings::kSmsUnicodeCoding ? QStringLiteral("Unicode")
                                                             : kUndefinedText);
}

void CDialogConfigTab5::ReadSMSContent() {
  if (smsCodingType_ == settings::kSmsAsciiCoding) {
    std::string bytes;
    const bool read = settings::ReadSmsAsciiText(bytes).Succeeded();
    const QString text = DeviceText(bytes);
    if (ShowRead(read, kSmsContent, text)) FillEntry(kSmsContentEntry, text, DeviceBytes(bytes));
  } else if (smsCodingType_ == settings::kSmsUnicodeCoding) {
    std::u16string units;
    const bool read = settings::ReadSmsUnicodeText(units).Succeeded();
    const QString text = DeviceText(units);
    if (ShowRead(read, kSmsContent, text)) FillEntry(kSmsContentEntry, text, text);
  } else {
    ShowRead(false, kSmsContent, QString());
  }
}

void CDialogConfigTab5::ReadIMEI() {
  std::array<char, kImeiBuffer> buffer{};
  Controls().SetText(kImei, settings::Succeeded(GetIMEI(buffer.data(), kImeiBuffer))
                                ? DeviceText(buffer)
                                : kFailedReadText);
}

// ---- "Get" ----

void CDialogConfigTab5::OnGetAll() {
  for (const FieldId id : kReportedFields) Controls().SetText(id, QString());
  Controls().SetText(kSmsContent, QString());
  repaint();  // the emptied fields show before the device is asked
  for (std::size_t index = 0; index + 1 < kQueryCount; ++index) {
    SetProgress(ProgressAt(index));
    (this->*kQueries[index])();
    Pause();
  }
  SetProgress(kFullProgress);
  ReadIMEI();
  Finish(QStringLiteral("Get all data finished."));
}

// ---- "Set" ----

void CDialogConfigTab5::OnSetAll() {
  QStringList failed;
  const bool ran = boardWrites_.Run([&] {
    for (std::size_t index = 0; index < std::size(kSetRows); ++index) {
      if (index > 0) Pause();
      SetProgress(ProgressAt(index));
      const SetRow& row = kSetRows[index];
      if (!(this->*row.write)()) failed << QString::fromUtf8(row.setting);
    }
  });
  if (!ran) {
    for (const SetRow& row : kSetRows) failed << QString::fromUtf8(row.setting);
  }
  Finish(failed.isEmpty() ? QStringLiteral("Set all data finished.")
                          : QStringLiteral("Set all data finished, but these failed: %1.")
                                .arg(failed.join(QStringLiteral(", "))));
}

const HeldDeviceText& CDialogConfigTab5::DeviceTextOf(int entry) const {
  static const HeldDeviceText kNoneSent;
  const auto found = deviceTexts_.find(entry);
  return found != deviceTexts_.end() ? found->second : kNoneSent;
}

template <ControlKind Kind>
QByteArray CDialogConfigTab5::BytesToSend(ControlId<Kind> entry, TextLimit limit) const {
  return DeviceTextOf(entry.value).Bytes(Controls().Text(entry), limit.max);
}

bool CDialogConfigTab5::WriteAPN() {
  return WriteText(settings::kApn, BytesToSend(kApnEntry, kApnLimit));
}

bool CDialogConfigTab5::WriteDNS1() {
  return WriteAddress(settings::kDns1, Controls()[kDns1Entry].Address());
}

bool CDialogConfigTab5::WriteDNS2() {
  return WriteAddress(settings::kDns2, Controls()[kDns2Entry].Address());
}

bool CDialogConfigTab5::WriteServerIP() {
  return WriteAddress(settings::kServerIp, Controls()[kServerIpEntry].Address());
}

bool CDialogConfigTab5::WriteServerPort() {
  // A text that is no port number is not sent, and counts as failed.
  const auto port = ParsePortNumber(Controls().Text(kServerPortEntry));
  return port && WriteOne(settings::kServerPort, *port);
}

bool CDialogConfigTab5::WriteMachineName() {
  return WriteText(settings::kMachineName, BytesToSend(kMachineNameEntry, kMachineNameLimit));
}

bool CDialogConfigTab5::WritePhoneNumber() {
  return settings::WritePhoneNumber(PhoneSlot(),
                                    BytesToSend(kPhoneNumberEntry, kPhoneNumberLimit).toStdString())
      .Succeeded();
}

bool CDialogConfigTab5::WriteTrackerControl() {
  return WriteOne(settings::kTracker, Selection(kTrackerChoice));
}

bool CDialogConfigTab5::WriteTrackerMode() {
  return WriteOne(settings::kTrackerMode, Selection(kTrackerModeChoice));
}

bool CDialogConfigTab5::WriteTrackerDelayTime() {
  return WriteOne(settings::kTrackerActivationTime, Selection(kActivationTimeChoice));
}

bool CDialogConfigTab5::WriteTrackerResponseTime() {
  return WriteOne(settings::kTrackerSendPeriod, Selection(kSendPeriodChoice));
}

bool CDialogConfigTab5::WriteTrackerThreshtap() {
  return WriteOne(settings::kTrackerAccelerationForce, Selection(kAccelerationForceChoice));
}

bool CDialogConfigTab5::WriteTrackerAngle() {
  return WriteOne(settings::kTrackerTiltAngle, Selection(kTiltAngleChoice));
}

bool CDialogConfigTab5::WriteSMSControl() {
  return WriteOne(settings::kSms, Selection(kSmsChoice));
}

bool CDialogConfigTab5::WriteSMSCodingType() {
  return settings::WriteSmsCoding(Selection(kSmsCodingTypeChoice)).Succeeded();
}

bool CDialogConfigTab5::WriteSMSContent() {
  // The coding chosen now decides, not the one the device last reported, and the text is cut
  // to what that coding sends.
  const std::int32_t coding = Selection(kSmsCodingTypeChoice);
  if (coding == settings::kSmsAsciiCoding) {
    return settings::WriteSmsAsciiText(BytesToSend(kSmsContentEntry, kSmsAsciiLimit).toStdString())
        .Succeeded();
  }
  if (coding == settings::kSmsUnicodeCoding) {
    const QString message = DeviceTextOf(kSmsContentEntry.value)
                                .Wide(Controls().Text(kSmsContentEntry), kSmsUnicodeLimit.max);
    return settings::WriteSmsUnicodeText(
               std::u16string_view(reinterpret_cast<const char16_t*>(message.utf16()),
                                   static_cast<std::size_t>(message.size())))
        .Succeeded();
  }
  return true;  // no coding chosen: no text to send
}

}  // namespace kmr4150
