#include "DialogConfigTab5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "../AddressTexts.h"
#include "../ChoiceList.h"
#include "../DeviceText.h"
#include "../FieldTexts.h"
#include "../IpAddressControl.h"
#include "../resources/ConfigTab5Template.h"
#include "DottedAddress.h"
#include "KMR4150.h"

namespace kmr4150 {
namespace {

using namespace config_tab5;

// Buffers the device writes its texts into, in bytes (wide characters for the Unicode SMS).
constexpr std::int32_t kApnBuffer = 65;
constexpr std::int32_t kAddressBuffer = 17;
constexpr std::int32_t kMachineNameBuffer = 16;
constexpr std::int32_t kPhoneNumberBuffer = 20;
constexpr std::int32_t kSmsAsciiBuffer = 128;
constexpr std::int32_t kSmsUnicodeBuffer = 64;
constexpr std::int32_t kImeiBuffer = 32;
// The phone-number functions take this constant where others take a size.
constexpr std::int32_t kOneNumber = 1;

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
static_assert(kPhoneNumberLimit.max < kPhoneNumberBuffer, "the number goes with its terminator");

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

std::int32_t Length(const QByteArray& text) { return static_cast<std::int32_t>(text.size()); }

// Sends a single-byte text with its length.
bool WriteText(std::int32_t (*setter)(const char*, std::int32_t), const QByteArray& bytes) {
  return setter(bytes.constData(), Length(bytes)) == 1;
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
  return SelectedCode(Controls()[combo], SettingOf(kConfigTab5Lists, combo));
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
  std::array<char, kApnBuffer> buffer{};
  const bool read = Get3GAPN(buffer.data(), kApnBuffer) == 1;
  ShowTextRead(read, kApn, kApnEntry, buffer);
}

void CDialogConfigTab5::ShowAddressRead(bool read, FieldId field, IpAddressId entry,
                                        std::span<const char> buffer) {
  if (ShowRead(read, field, DeviceText(buffer))) {
    const std::string_view text(buffer.data(), strnlen(buffer.data(), buffer.size()));
    Controls()[entry].SetAddress(settings::ParseDottedAddress(text));
  }
}

void CDialogConfigTab5::ReadDNS(std::int32_t server, FieldId field, IpAddressId entry) {
  std::array<char, kAddressBuffer> buffer{};
  const bool read = Get3GDNS(server, buffer.data(), kAddressBuffer) == 1;
  ShowAddressRead(read, field, entry, buffer);
}

void CDialogConfigTab5::ReadDNS1() { ReadDNS(0, kDns1, kDns1Entry); }

void CDialogConfigTab5::ReadDNS2() { ReadDNS(1, kDns2, kDns2Entry); }

void CDialogConfigTab5::ReadServerIP() {
  std::array<char, kAddressBuffer> buffer{};
  const bool read = Get3GServerIP(buffer.data(), kAddressBuffer) == 1;
  ShowAddressRead(read, kServerIp, kServerIpEntry, buffer);
}

void CDialogConfigTab5::ReadServerPort() {
  std::int32_t port = 0;
  const bool read = Get3GServerPort(&port) == 1;
  const QString number = QString::number(port);
  if (ShowRead(read, kServerPort, number)) Controls().SetText(kServerPortEntry, number);
}

void CDialogConfigTab5::ReadMachineName() {
  std::array<char, kMachineNameBuffer> buffer{};
  const bool read = GetMachineName(buffer.data(), kMachineNameBuffer) == 1;
  ShowTextRead(read, kMachineName, kMachineNameEntry, buffer);
}

void CDialogConfigTab5::ReadPhoneNumber() {
  // The slot chosen now; choosing another slot reads nothing by itself.
  const std::int32_t slot = PhoneSlot();
  std::array<char, kPhoneNumberBuffer> buffer{};
  const bool read = GetPhoneNumber(slot, buffer.data(), kOneNumber) == 1;
  ShowTextRead(read, kPhoneNumber, kPhoneNumberEntry, buffer);
}

void CDialogConfigTab5::ReadTrackerStatus() {
  std::int32_t on = 0;
  Controls().SetText(kTrackerStatus,
                     GetTrackerStatus(&on) == 1 ? DisableEnableText(on) : kFailedReadText);
}

void CDialogConfigTab5::ReadTrackerMode() {
  std::int32_t mode = 0;
  Controls().SetText(kTrackerMode,
                     GetTrackerMode(&mode) == 1
                         ? ChoiceItem(settings::kTrackerMode, mode).value_or(kUndefinedText)
                         : kFailedReadText);
}

void CDialogConfigTab5::ReadTrackerDelayTime() {
  std::int32_t seconds = 0;
  Controls().SetText(kActivationTime,
                     GetTrackerDelayTime(&seconds) == 1
                         ? ListTextOrNumber(settings::kTrackerActivationTime, seconds, "%d Second")
                         : kFailedReadText);
}

void CDialogConfigTab5::ReadTrackerResponseTime() {
  std::int32_t seconds = 0;
  Controls().SetText(kSendPeriod,
                     GetTrackerResponseTime(&seconds) == 1
                         ? ListTextOrNumber(settings::kTrackerSendPeriod, seconds, "%d Second")
                         : kFailedReadText);
}

void CDialogConfigTab5::ReadTrackerThreshtap() {
  std::int32_t code = 0;
  Controls().SetText(kAccelerationForce,
                     GetTrackerThreshtap(&code) == 1
                         ? ListTextOrNumber(settings::kTrackerAccelerationForce, code, "%d")
                         : kFailedReadText);
}

void CDialogConfigTab5::ReadTrackerAngle() {
  std::int32_t code = 0;
  Controls().SetText(kTiltAngle, GetTrackerAngle(&code) == 1
                                     ? ListTextOrNumber(settings::kTrackerTiltAngle, code, "%d")
                                     : kFailedReadText);
}

void CDialogConfigTab5::ReadSMSStatus() {
  std::int32_t on = 0;
  Controls().SetText(kSmsStatus, GetSMSStatus(&on) == 1 ? DisableEnableText(on) : kFailedReadText);
}

void CDialogConfigTab5::ReadSMSCodingType() {
  std::int32_t coding = 0;
  if (GetSMSCodingType(&coding) != 1) {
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
    std::array<char, kSmsAsciiBuffer> buffer{};
    const bool read = GetSMSContent_ASCII(buffer.data(), kSmsAsciiBuffer) == 1;
    const QString text = DeviceText(buffer);
    if (ShowRead(read, kSmsContent, text)) FillEntry(kSmsContentEntry, text, DeviceBytes(buffer));
  } else if (smsCodingType_ == settings::kSmsUnicodeCoding) {
    std::array<char16_t, kSmsUnicodeBuffer> buffer{};
    const bool read = GetSMSContent_Unicode(buffer.data(), kSmsUnicodeBuffer) == 1;
    const QString text = DeviceText(buffer);
    if (ShowRead(read, kSmsContent, text)) FillEntry(kSmsContentEntry, text, text);
  } else {
    ShowRead(false, kSmsContent, QString());
  }
}

void CDialogConfigTab5::ReadIMEI() {
  std::array<char, kImeiBuffer> buffer{};
  Controls().SetText(
      kImei, GetIMEI(buffer.data(), kImeiBuffer) == 1 ? DeviceText(buffer) : kFailedReadText);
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
  return WriteText(Set3GAPN, BytesToSend(kApnEntry, kApnLimit));
}

bool CDialogConfigTab5::WriteDNS1() {
  const QByteArray address =
      QByteArray::fromStdString(settings::FormatDottedAddress(Controls()[kDns1Entry].Address()));
  return Set3GDNS(0, address.constData(), Length(address)) == 1;
}

bool CDialogConfigTab5::WriteDNS2() {
  const QByteArray address =
      QByteArray::fromStdString(settings::FormatDottedAddress(Controls()[kDns2Entry].Address()));
  return Set3GDNS(1, address.constData(), Length(address)) == 1;
}

bool CDialogConfigTab5::WriteServerIP() {
  const QByteArray address = QByteArray::fromStdString(
      settings::FormatDottedAddress(Controls()[kServerIpEntry].Address()));
  return SetServerIP(address.constData(), Length(address)) == 1;
}

bool CDialogConfigTab5::WriteServerPort() {
  // A text that is no port number is not sent, and counts as failed.
  const auto port = ParsePortNumber(Controls().Text(kServerPortEntry));
  return port && SetServerPort(*port) == 1;
}

bool CDialogConfigTab5::WriteMachineName() {
  return WriteText(SetMachineName, BytesToSend(kMachineNameEntry, kMachineNameLimit));
}

bool CDialogConfigTab5::WritePhoneNumber() {
  const std::int32_t slot = PhoneSlot();
  const QByteArray number = BytesToSend(kPhoneNumberEntry, kPhoneNumberLimit);
  std::array<char, kPhoneNumberBuffer> buffer{};
  std::copy(number.begin(), number.end(), buffer.begin());
  return SetPhoneNumber(slot, buffer.data(), kOneNumber) == 1;
}

bool CDialogConfigTab5::WriteTrackerControl() {
  return SetTrackerControl(Selection(kTrackerChoice)) == 1;
}

bool CDialogConfigTab5::WriteTrackerMode() {
  return SetTrackerMode(Selection(kTrackerModeChoice)) == 1;
}

bool CDialogConfigTab5::WriteTrackerDelayTime() {
  return SetTrackerDelayTime(Selection(kActivationTimeChoice)) == 1;
}

bool CDialogConfigTab5::WriteTrackerResponseTime() {
  return SetTrackerResponseTime(Selection(kSendPeriodChoice)) == 1;
}

bool CDialogConfigTab5::WriteTrackerThreshtap() {
  return SetTrackerThreshtap(Selection(kAccelerationForceChoice)) == 1;
}

bool CDialogConfigTab5::WriteTrackerAngle() {
  return SetTrackerAngle(Selection(kTiltAngleChoice)) == 1;
}

bool CDialogConfigTab5::WriteSMSControl() { return SetSMSControl(Selection(kSmsChoice)) == 1; }

bool CDialogConfigTab5::WriteSMSCodingType() {
  return SetSMSCodingType(Selection(kSmsCodingTypeChoice)) == 1;
}

bool CDialogConfigTab5::WriteSMSContent() {
  // The coding chosen now decides, not the one the device last reported, and the text is cut
  // to what that coding sends.
  const std::int32_t coding = Selection(kSmsCodingTypeChoice);
  if (coding == settings::kSmsAsciiCoding) {
    return WriteText(SetSMSContent_ASCII, BytesToSend(kSmsContentEntry, kSmsAsciiLimit));
  }
  if (coding == settings::kSmsUnicodeCoding) {
    const QString message = DeviceTextOf(kSmsContentEntry.value)
                                .Wide(Controls().Text(kSmsContentEntry), kSmsUnicodeLimit.max);
    return SetSMSContent_Unicode(reinterpret_cast<const char16_t*>(message.utf16()),
                                 static_cast<std::int32_t>(message.size())) == 1;
  }
  return true;  // no coding chosen: no text to send
}

}  // namespace kmr4150
