#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <span>

#include "../ChoiceList.h"
#include "../HeldDeviceText.h"
#include "../InputLimit.h"
#include "../StagedReadPage.h"
#include "../platform/Platform.h"
#include "../resources/ConfigTab5Template.h"
#include "Catalogue.h"

namespace kmr4150 {

// The page's lists of settings, in the order it fills them; the phone-number slot list
// ("01" to "10", settings::PhoneSlotItems) picks a slot and comes first.
inline constexpr ChoiceListSource kConfigTab5Lists[] = {
    {config_tab5::kTrackerChoice, &settings::kTracker},
    {config_tab5::kTrackerModeChoice, &settings::kTrackerMode},
    {config_tab5::kSmsChoice, &settings::kSms},
    {config_tab5::kSmsCodingTypeChoice, &settings::kSmsCoding},
    {config_tab5::kActivationTimeChoice, &settings::kTrackerActivationTime},
    {config_tab5::kSendPeriodChoice, &settings::kTrackerSendPeriod},
    {config_tab5::kAccelerationForceChoice, &settings::kTrackerAccelerationForce},
    {config_tab5::kTiltAngleChoice, &settings::kTrackerTiltAngle}};

// "Tracker": the mobile-network link, the tracker and the SMS function. A staged read of
// seventeen queries fills the fields and, until it has run to its end once, the controls
// beside them that hold what to send; "Get" reads every value again and "Set" sends every
// setting, both pacing their device calls and showing how far they are on the progress bar.
class CDialogConfigTab5 final : public StagedReadPage {
  Q_OBJECT

 public:
  // The pause after each paced device call of "Get" and "Set".
  static constexpr int kPauseMs = 100;
  // The staged read's queries, each followed by a move of the progress bar.
  static constexpr std::size_t kQueryCount = 17;

  CDialogConfigTab5(QWidget& parent, const Platform& platform);

  // The SMS coding type the device last reported; -1 before it has reported one.
  std::int32_t SmsCodingType() const { return smsCodingType_; }

  void ReadAPN();
  void ReadDNS1();
  void ReadDNS2();
  void ReadServerIP();
  void ReadServerPort();
  void ReadMachineName();
  void ReadPhoneNumber();
  void ReadTrackerStatus();
  void ReadTrackerMode();
  void ReadTrackerDelayTime();
  void ReadTrackerResponseTime();
  void ReadTrackerThreshtap();
  void ReadTrackerAngle();
  void ReadSMSStatus();
  void ReadSMSCodingType();
  void ReadSMSContent();
  void ReadIMEI();

 protected:
  void OnControlsBuilt() override;

 private:
  // What "Set" sends for a list's selection: the index, or the value it stands for.
  std::int32_t Selection(ComboId combo) const;
  // The phone-number slot chosen now: its index, -1 without a selection.
  std::int32_t PhoneSlot() const;

  using Query = void (CDialogConfigTab5::*)();
  // Each returns whether its setting reached the device.
  using Write = bool (CDialogConfigTab5::*)();
  struct SetRow {
    const char* setting;  // as the page labels it
    Write write;
  };

  // The queries of the staged read and "Get", in their order.
  static const std::array<Query, kQueryCount> kQueries;
  // The rows of "Set", in their order: every setting the page reads but the IMEI.
  static const std::array<SetRow, kQueryCount - 1> kSetRows;

  static StagedReadPlan Plan(CDialogConfigTab5& page);

  void OnGetAll();
  void OnSetAll();

  bool WriteAPN();
  bool WriteDNS1();
  bool WriteDNS2();
  bool WriteServerIP();
  bool WriteServerPort();
  bool WriteMachineName();
  bool WritePhoneNumber();
  bool WriteTrackerControl();
  bool WriteTrackerMode();
  bool WriteTrackerDelayTime();
  bool WriteTrackerResponseTime();
  bool WriteTrackerThreshtap();
  bool WriteTrackerAngle();
  bool WriteSMSControl();
  bool WriteSMSCodingType();
  bool WriteSMSContent();

  // The controls beside the fields take what the device reports until the first staged read
  // has run to its end.
  bool FillsEntries() const { return StartedFlag() == 0; }
  // Shows what a query read in field, or "?" when it failed; true when the control beside
  // takes the value too.
  template <ControlKind Kind>
  bool ShowRead(bool read, ControlId<Kind> field, const QString& text);
  void ReadDNS(std::int32_t server, FieldId field, IpAddressId entry);
  void ShowAddressRead(bool read, FieldId field, IpAddressId entry, std::span<const char> buffer);
  void ShowTextRead(bool read, FieldId field, EditId entry, std::span<const char> buffer);
  // Shows a text the device sent in an editable field whole, keeping what it sent (bytes or
  // wide units) for "Set".
  template <ControlKind Kind, class Sent>
  void FillEntry(ControlId<Kind> entry, const QString& text, const Sent& sent);
  // What "Set" sends of an editable field's text: the device's own while it is unchanged.
  const HeldDeviceText& DeviceTextOf(int entry) const;
  template <ControlKind Kind>
  QByteArray BytesToSend(ControlId<Kind> entry, TextLimit limit) const;
  void SetProgress(int position);
  void Pause();
  void Finish(const QString& text);
  // What the user puts into the SMS text stops at what the coding chosen now can send.
  void LimitSmsContentToCoding();

  Sleeper& sleeper_;
  MessageBoxPresenter& messageBoxes_;
  const BoardWrites& boardWrites_;
  std::int32_t smsCodingType_ = -1;
  // What the device sent for the editable text fields, by their ids.
  std::map<int, HeldDeviceText> deviceTexts_;
};

}  // namespace kmr4150
