#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <variant>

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
// One table of rows, one a setting (and the IMEI, which is only read), drives all three.
class CDialogConfigTab5 final : public StagedReadPage {
  Q_OBJECT

 public:
  // The pause after each paced device call of "Get" and "Set".
  static constexpr int kPauseMs = 100;

  CDialogConfigTab5(QWidget& parent, const Platform& platform);

  // The SMS coding type the device last reported; -1 before it has reported one.
  std::int32_t SmsCodingType() const { return smsCodingType_; }
  // Runs the query of that name ("ReadAPN" … "ReadIMEI") on its own.
  void Query(std::string_view name);

 protected:
  void OnControlsBuilt() override;

 private:
  struct Row;
  using Read = void (CDialogConfigTab5::*)(const Row&);
  // Whether the setting reached the device.
  using Write = bool (CDialogConfigTab5::*)(const Row&);
  using ReportedField = std::variant<FieldId, MultiLineFieldId>;
  using Entry = std::variant<std::monostate, EditId, MultiLineEditId, IpAddressId, ComboId>;
  struct Row {
    std::string_view query;
    const char* label;                 // the setting as the page labels it, for "Set"'s result
    const settings::Setting* setting;  // the setting whose group the row's calls go through
    ReportedField field;               // what the device reports
    Entry entry;                       // what "Set" sends
    Read read;
    Write write;  // none for the IMEI
  };
  // In the order of the staged read, "Get" and "Set".
  static std::span<const Row> Rows();

  static StagedReadPlan Plan(CDialogConfigTab5& page);

  void OnGetAll();
  void OnSetAll();

  // What "Set" sends for a list's selection: the index, or the value it stands for.
  std::int32_t Selection(ComboId combo) const;
  // The phone-number slot chosen now: its index, -1 without a selection.
  std::int32_t PhoneSlot() const;

  // ---- The rows' queries ----
  void ReadText(const Row& row);
  void ReadAddress(const Row& row);
  void ReadPort(const Row& row);
  void ReadPhoneNumber(const Row& row);
  void ReadSwitch(const Row& row);
  void ReadMode(const Row& row);
  void ReadSecondsOrList(const Row& row);
  void ReadNumberOrList(const Row& row);
  void ReadSmsCoding(const Row& row);
  void ReadSmsContent(const Row& row);
  void ReadImei(const Row& row);

  // ---- The rows' writes ----
  bool WriteText(const Row& row);
  bool WriteAddress(const Row& row);
  bool WritePort(const Row& row);
  bool WritePhoneNumber(const Row& row);
  bool WriteChoice(const Row& row);
  bool WriteSmsCoding(const Row& row);
  bool WriteSmsContent(const Row& row);

  // The controls beside the fields take what the device reports until the first staged read
  // has run to its end.
  bool FillsEntries() const { return StartedFlag() == 0; }
  // Shows what a query read in the row's field, or "?" when it failed; true when the control
  // beside takes the value too.
  bool ShowRead(bool read, const Row& row, const QString& text);
  void ShowTextRead(bool read, const Row& row, std::span<const char> buffer);
  // Shows a setting's code as its list's item, or as a number when the list has none.
  void ShowListOrNumber(const Row& row, const char* numberFormat);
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
