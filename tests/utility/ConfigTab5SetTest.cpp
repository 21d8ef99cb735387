/*
 * Checks what pressing "Set" on the tracker page sends to a simulated device and what the page
 * then reports. The fixture starts the program, opens the tab and lets its timed read fill the
 * fields, so a test begins with the device's own values on the page. A test then changes controls,
 * presses "Set" through a helper that first empties the journal of device calls, and compares the
 * calls that follow with those expected. Tests that need other device contents close the program,
 * arrange the simulator and open the page again, because the contents must be there before the
 * read runs.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <functional>
#include <string>

#include "IpAddressControl.h"
#include "UtilityFixture.h"

namespace kmr4150::test {
namespace {

constexpr int kTracker = 4;

// One device call as the simulator's journal records it. A text call carries its length among the
// numbers, so {"Set3GAPN", {8}, "internet"} is a text of 8 bytes. The defaulted comparison covers
// all three members, so comparing whole calls checks the length along with the text.
struct Call {
  std::string function;
  std::vector<std::int64_t> args;
  std::string text;
  bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& call) {
  out << call.function << "(";
  for (const std::int64_t arg : call.args) out << arg << ",";
  return out << " \"" << call.text << "\")";
}

// Types text into widget key by key, through the application's event delivery; unlike
// QTest::keyClicks it takes any character, one key per code point.
void Type(QWidget& widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A character outside the 16-bit range takes two QChars, and both must go in the same key
    // event or the widget would get half a character. A high surrogate at the very end has no
    // partner and goes alone.
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, text.mid(i, length),
                        Qt::NoModifier);
    // The loop's own ++i covers one unit, so only the rest is added here; after a surrogate pair i
    // has moved on by 2.
    i += length - 1;
  }
}

// "Set" on the page as the staged read left it on a board with its defaults.
class ConfigTab5SetTest : public UtilityFixture {
 protected:
  // The page is already open and filled when a test body starts, so a test that needs other device
  // contents has to go through OpenOn.
  void SetUp() override {
    UtilityFixture::SetUp();
    Open();
  }

  // Starts the program and opens the page, whose staged read fills it from the board.
  void Open() {
    Start();
    SelectTab(kTracker);
    // The read takes its first step at once and one more every 100 ms. The eighteenth, which sets
    // the flag checked below, comes at 1700 ms, so 2000 ms is enough for the whole read.
    timers.Advance(2000);
    ASSERT_EQ(ConfigTab5().StartedFlag(), 1);
  }

  // The same on a board arranged afresh.
  void OpenOn(const std::function<void()>& arrange) {
    TearDown();
    // Calls the base class's SetUp and not this class's own, which would open the page, and so
    // read the device, before arrange has run.
    UtilityFixture::SetUp();
    arrange();
    Open();
  }

  // Presses "Set" and returns its device calls.
  std::vector<Call> Set() {
    // Drops what the staged read or an earlier press left behind, so that tests can expect exact
    // call counts, exact pauses and a single message box for this press. The sleeper's onPause
    // hook is not touched, so a test can install it beforehand.
    sim::ClearJournal();
    sleeper.pauses.clear();
    messageBoxes.shown.clear();
    Click(1002, kTracker);
    std::vector<Call> calls;
    for (const auto& entry : sim::Journal())
      calls.push_back({entry.function, entry.args, entry.text});
    return calls;
  }

  // The one call of function in the last "Set".
  static Call Sent(const std::vector<Call>& calls, const std::string& function) {
    // Returns the first match, so of the two Set3GDNS calls it would give the one for index 0. A
    // missing call fails the test without ending it, and the caller goes on with an empty Call.
    for (const Call& call : calls) {
      if (call.function == function) return call;
    }
    ADD_FAILURE() << function << " not sent";
    return {};
  }

  QComboBox& List(int id) const { return Combo(id, kTracker); }
  // A list with typed text in its field and so no selection.
  void Unselect(int id) const { List(id).setEditText("typed"); }
  QLineEdit& Edit(int id) const { return Control<QLineEdit>(id, kTracker); }
  QPlainTextEdit& SmsEntry() const { return Control<QPlainTextEdit>(1043, kTracker); }
  IpAddressControl& Address(int id) const { return Control<IpAddressControl>(id, kTracker); }
  int Progress() const { return Control<QProgressBar>(1044, kTracker).value(); }
};

TEST_F(ConfigTab5SetTest, InitialSelectionsSendSixteenCallsInOrderPacedAndReported) {
  std::vector<int> progressAtPause;
  // Runs while "Set" is between two device calls, so it records where the bar stands during each
  // pause.
  sleeper.onPause = [&] { progressAtPause.push_back(Progress()); };
  // For row i of 16 the bar goes to i * 100 / 16, rounded down: row 3 gives 18, row 15 gives 93.
  // The closing 100 follows the last call, which makes 17 positions for 16 calls.
  std::vector<int> positions;
  // valueChanged fires only when the value differs. The staged read left the bar at 100, so the
  // return to 0 counts as the first position.
  QObject::connect(&Control<QProgressBar>(1044, kTracker), &QProgressBar::valueChanged,
                   [&](int value) { positions.push_back(value); });
  const QString apnShown = Text(1001, kTracker);

  // A text is sent with its length, a DNS address with its index and then its length. The
  // threshold is 128 because the force list starts on its second entry; the other lists start on
  // their first.
  const std::vector<Call> expected{
      {"Set3GAPN", {8}, "internet"},        {"Set3GDNS", {0, 7}, "8.8.8.8"},
      {"Set3GDNS", {1, 7}, "8.8.4.4"},      {"SetServerIP", {13}, "192.168.1.100"},
      {"SetServerPort", {5000}, ""},        {"SetMachineName", {7}, "KMR4150"},
      {"SetPhoneNumber", {0, 1}, ""},       {"SetTrackerControl", {0}, ""},
      {"SetTrackerMode", {0}, ""},          {"SetTrackerDelayTime", {60}, ""},
      {"SetTrackerResponseTime", {60}, ""}, {"SetTrackerThreshtap", {128}, ""},
      {"SetTrackerAngle", {128}, ""},       {"SetSMSControl", {0}, ""},
      {"SetSMSCodingType", {0}, ""},        {"SetSMSContent_ASCII", {0}, ""},
  };
  EXPECT_EQ(Set(), expected);

  // The bar moves before each call, so it stands there in the pause after it; a pause
  // follows every call but the last.
  EXPECT_EQ(positions,
            (std::vector<int>{0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100}));
  EXPECT_EQ(sleeper.pauses, std::vector<int>(15, 100));
  // Ends at 87, since the sixteenth call is made with the bar at 93 and no pause comes after it.
  EXPECT_EQ(progressAtPause,
            (std::vector<int>{0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87}));

  EXPECT_EQ(Status(), "Set all data finished.");
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text, "Set all data finished.");
  EXPECT_EQ(messageBoxes.shown[0].owner, &ConfigTab5());
  EXPECT_EQ(Text(1001, kTracker), apnShown) << "nothing is read back";
}

TEST_F(ConfigTab5SetTest, ListChoicesAreSentAsTheirValues) {
  struct Case {
    int list;
    int index;  // -1: no selection (typed text in the field)
    const char* function;
    std::int64_t sent;
  };
  // Without a selection some lists send -1: the on/off lists, the mode, the coding and the phone
  // slot. The others have a fallback: 60 for the activation time, 64 for the force and 128 for the
  // angle, each equal to the list's first choice. The response time differs, as it falls back to 1
  // although its first choice is 60.
  const Case cases[] = {
      {1009, 1, "SetTrackerControl", 1},
      {1009, -1, "SetTrackerControl", -1},
      {1010, 1, "SetTrackerMode", 1},
      {1010, -1, "SetTrackerMode", -1},
      {1011, 0, "SetTrackerDelayTime", 60},
      {1011, 1, "SetTrackerDelayTime", 120},
      {1011, 2, "SetTrackerDelayTime", 180},
      {1011, 3, "SetTrackerDelayTime", 300},
      {1011, 4, "SetTrackerDelayTime", 420},
      {1011, 5, "SetTrackerDelayTime", 600},
      {1011, -1, "SetTrackerDelayTime", 60},
      {1013, 0, "SetTrackerResponseTime", 60},
      {1013, 1, "SetTrackerResponseTime", 600},
      {1013, 2, "SetTrackerResponseTime", 3600},
      {1013, 3, "SetTrackerResponseTime", 10800},
      {1013, 4, "SetTrackerResponseTime", 21600},
      {1013, 5, "SetTrackerResponseTime", 43200},
      {1013, -1, "SetTrackerResponseTime", 1},
      {1016, 0, "SetTrackerThreshtap", 64},
      {1016, 1, "SetTrackerThreshtap", 128},
      {1016, 2, "SetTrackerThreshtap", 192},
      {1016, 3, "SetTrackerThreshtap", 255},
      {1016, -1, "SetTrackerThreshtap", 64},
      {1019, 0, "SetTrackerAngle", 128},
      {1019, 1, "SetTrackerAngle", 165},
      {1019, 2, "SetTrackerAngle", 196},
      {1019, 3, "SetTrackerAngle", 222},
      {1019, -1, "SetTrackerAngle", 128},
      {1021, 1, "SetSMSControl", 1},
      {1021, -1, "SetSMSControl", -1},
      {1023, 1, "SetSMSCodingType", 1},
      {1023, -1, "SetSMSCodingType", -1},
      {1007, 9, "SetPhoneNumber", 9},
      {1007, -1, "SetPhoneNumber", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " index " + std::to_string(c.index));
    const int initial = List(c.list).currentIndex();
    if (c.index < 0) {
      Unselect(c.list);
    } else {
      List(c.list).setCurrentIndex(c.index);
    }
    const std::vector<Call> calls = Set();
    // The chosen value is the first argument in each of these calls. That matters for
    // SetPhoneNumber, which passes a second number after the slot.
    EXPECT_EQ(Sent(calls, c.function).args.front(), c.sent);
    // Puts back both the index and the visible text, because a row with index -1 leaves "typed" in
    // the field. Each row then starts from the selection the page opened with.
    List(c.list).setCurrentIndex(initial);
    List(c.list).setEditText(List(c.list).itemText(initial));
  }
}

TEST_F(ConfigTab5SetTest, SmsTextGoesInTheCodingChosenNowOrNotAtAll) {
  // Mixes character widths so that the two length counts differ. In UTF-8 the four ASCII
  // characters take 4 bytes, ü and ß 2 each and the two Chinese characters 3 each, 14 in all; in
  // 16-bit units the text is 8 long.
  SmsEntry().setPlainText("Grüße 你好");
  struct Case {
    int coding;  // -1: no selection
    std::vector<Call> sent;
  };
  const Case cases[] = {
      {0, {{"SetSMSContent_ASCII", {14}, "Grüße 你好"}}},  // bytes of its UTF-8
      {1, {{"SetSMSContent_Unicode", {8}, "Grüße 你好"}}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coding);
    if (c.coding < 0) {
      Unselect(1023);
    } else {
      List(1023).setCurrentIndex(c.coding);
    }
    // Gathers by prefix and not by full name, so that a message sent twice, or in the wrong
    // coding, fails the comparison just as a missing one does.
    std::vector<Call> content;
    for (const Call& call : Set()) {
      if (call.function.starts_with("SetSMSContent")) content.push_back(call);
    }
    EXPECT_EQ(content, c.sent);
    EXPECT_EQ(SmsEntry().toPlainText(), "Grüße 你好");
  }
}

TEST_F(ConfigTab5SetTest, AddressesAreSentAsDottedTextAnEmptyFieldAsZero) {
  struct Case {
    std::array<const char*, 4> fields;
    const char* sent;
  };
  const Case cases[] = {
      {{"10", "1", "2", "3"}, "10.1.2.3"},
      {{"", "", "", ""}, "0.0.0.0"},
      {{"255", "", "7", "255"}, "255.0.7.255"},
  };
  for (const Case& c : cases) {
    for (int id : {1035, 1036, 1037}) {
      for (int i = 0; i < 4; ++i)
        Address(id).Field(i).setText(c.fields[static_cast<std::size_t>(i)]);
    }
    const std::vector<Call> calls = Set();
    const std::int64_t length = static_cast<std::int64_t>(std::strlen(c.sent));
    // Uses positions and not Sent, because both DNS calls have the same function name. They follow
    // the APN at position 0, with the server address after them.
    EXPECT_EQ(calls[1], (Call{"Set3GDNS", {0, length}, c.sent}));
    EXPECT_EQ(calls[2], (Call{"Set3GDNS", {1, length}, c.sent}));
    EXPECT_EQ(calls[3], (Call{"SetServerIP", {length}, c.sent}));
  }
}

TEST_F(ConfigTab5SetTest, PortIsSentOnlyAsAWholeNumberFromZeroTo65535) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> sent;
  };
  // Spaces around the number are dropped and leading zeros accepted, but a sign, a letter or an
  // inner space rules the text out. 4294967297 is 2^32 + 1, which would pass as port 1 if the
  // number were cut to 32 bits before the range check.
  const Case cases[] = {
      {"8080", 8080}, {" 8080 ", 8080}, {"0", 0},           {"65535", 65535},
      {"007", 7},     {"65536", {}},    {"8080x", {}},      {"x8080", {}},
      {"abc", {}},    {"", {}},         {"   ", {}},        {"-1", {}},
      {"+80", {}},    {"80 80", {}},    {"4294967297", {}}, {"99999999999999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Edit(1015).setText(c.text);
    const std::vector<Call> calls = Set();
    // A text that is no port costs only its own row: the other fifteen calls are still made, and
    // the port is named in the closing message like a setting the device refused.
    if (c.sent) {
      EXPECT_EQ(Sent(calls, "SetServerPort").args, std::vector<std::int64_t>{*c.sent});
      EXPECT_EQ(Status(), "Set all data finished.");
    } else {
      EXPECT_EQ(calls.size(), 15u) << "no call for the port";
      EXPECT_EQ(Status(), "Set all data finished, but these failed: Server Port.");
    }
  }
}

TEST_F(ConfigTab5SetTest, FailedRowsAreNamedAtTheEndAndEveryRowStillRuns) {
  sim::FailFunction("SetMachineName");
  sim::FailFunction("SetSMSCodingType");
  const std::vector<Call> calls = Set();
  // The journal records a call even when the device fails it, so the count stays at 16.
  EXPECT_EQ(calls.size(), 16u);
  const QString text = "Set all data finished, but these failed: Machine Name, SMS Coding Type.";
  EXPECT_EQ(Status(), text);
  ASSERT_EQ(messageBoxes.shown.size(), 1u);
  EXPECT_EQ(messageBoxes.shown[0].text, text);

  // A device that refuses everything: every setting is named, in the order sent.
  sim::ClearFailures();
  // Takes the names from the first press. Set3GDNS stands there twice, and its failure accounts
  // for both WWAN DNS1 and WWAN DNS2 in the message.
  for (const Call& call : calls) sim::FailFunction(call.function);
  EXPECT_EQ(Set().size(), 16u);
  EXPECT_EQ(Status(),
            "Set all data finished, but these failed: WWAN APN, WWAN DNS1, WWAN DNS2, Server IP, "
            "Server Port, Machine Name, Phone Number, Tracker, Tracker Mode, Activation Time, "
            "Send Period, Acceleration Force, Tilt Angle, SMS, SMS Coding Type, SMS Content.");
}

TEST_F(ConfigTab5SetTest, TextFieldsTakeNoMoreThanSetSendsSoWhatIsShownIsSent) {
  // Typed through the real key delivery; the fields refuse what would not be sent.
  struct Case {
    int edit;
    QString typed;
    QString kept;
    const char* function;
    std::int64_t length;  // as sent, in bytes
  };
  // The limits count UTF-8 bytes, 63 for the APN and 15 for the machine name, and a character that
  // does not fit whole is refused. So 31 ü make 62 bytes where a 32nd would make 64, and "ab" with
  // four 你 makes 2 + 12 = 14 where a fifth would make 17.
  const Case cases[] = {
      {1003, QString(70, 'a'), QString(63, 'a'), "Set3GAPN", 63},
      {1020, QString(20, 'n'), QString(15, 'n'), "SetMachineName", 15},
      {1003, QString(40, u'ü'), QString(31, u'ü'), "Set3GAPN", 62},  // 2 bytes each
      {1020, "ab" + QString(6, u'你'), "ab" + QString(4, u'你'), "SetMachineName", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    QLineEdit& edit = Edit(c.edit);
    // What the read or an earlier case left in the field would use up part of the limit.
    edit.clear();
    edit.setFocus();
    Type(edit, c.typed);
    EXPECT_EQ(edit.text(), c.kept);
    const Call sent = Sent(Set(), c.function);
    EXPECT_EQ(sent.args, std::vector<std::int64_t>{c.length});
    EXPECT_EQ(QString::fromStdString(sent.text), c.kept);
  }

  // The phone number keeps 19 bytes, sent in its 20-byte buffer.
  Edit(1025).setText(QString(25, '7'));
  // The limit also holds for a text set by code, not just for typed keys.
  EXPECT_EQ(Edit(1025).text(), QString(19, '7'));
  EXPECT_EQ(Sent(Set(), "SetPhoneNumber").text, std::string(19, '7'));
}

TEST_F(ConfigTab5SetTest, SmsTextTakesNoMoreThanItsCodingSendsNeverSplittingACharacter) {
  const QString emoji = QString::fromUtf8("😀");  // a surrogate pair, 4 bytes in UTF-8
  struct Case {
    int coding;
    QString typed;
    QString kept;
    const char* function;
    std::int64_t length;  // bytes in ASCII coding, 16-bit units in Unicode
  };
  // ASCII coding has room for 127 bytes: 42 你 are 126 and 31 emoji 124, and one more of either
  // would go over. Unicode has room for 63 units of 16 bits: 31 emoji take 62, and a leading "a"
  // fills the last unit. The emoji cases would show a pair cut in half.
  const Case cases[] = {
      {0, QString(130, 'a'), QString(127, 'a'), "SetSMSContent_ASCII", 127},
      {0, QString(64, u'你'), QString(42, u'你'), "SetSMSContent_ASCII", 126},
      {0, emoji.repeated(40), emoji.repeated(31), "SetSMSContent_ASCII", 124},
      {1, QString(70, u'你'), QString(63, u'你'), "SetSMSContent_Unicode", 63},
      {1, emoji.repeated(40), emoji.repeated(31), "SetSMSContent_Unicode", 62},
      {1, "a" + emoji.repeated(40), "a" + emoji.repeated(31), "SetSMSContent_Unicode", 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.coding) + " " + c.typed.left(3).toStdString());
    // The coding is chosen before the text goes in, since the limit that applies to the insertion
    // is that of the coding selected at that moment.
    List(1023).setCurrentIndex(c.coding);
    SmsEntry().clear();
    SmsEntry().insertPlainText(c.typed);  // as a paste puts it in
    EXPECT_EQ(SmsEntry().toPlainText(), c.kept);
    const Call sent = Sent(Set(), c.function);
    EXPECT_EQ(sent.args, std::vector<std::int64_t>{c.length});
    EXPECT_EQ(QString::fromStdString(sent.text), c.kept);
  }
}

TEST_F(ConfigTab5SetTest, ChoosingTheNarrowerCodingCutsWhatSetSendsButNotTheSmsText) {
  // Unicode has to be chosen first: 63 of these characters are 189 bytes in UTF-8, more than the
  // entry takes while ASCII is selected.
  List(1023).setCurrentIndex(1);
  SmsEntry().setPlainText(QString(63, u'你'));
  ASSERT_EQ(SmsEntry().toPlainText().size(), 63);
  List(1023).setCurrentIndex(0);  // 127 bytes: 42 characters of 3 bytes
  EXPECT_EQ(SmsEntry().toPlainText(), QString(63, u'你'));
  EXPECT_EQ(Sent(Set(), "SetSMSContent_ASCII").text, QString(42, u'你').toStdString());
  List(1023).setCurrentIndex(1);
  EXPECT_EQ(Sent(Set(), "SetSMSContent_Unicode").text, QString(63, u'你').toStdString())
      << "the whole text again";
}

// Arranges the board's SMS: its coding and its message.
std::function<void()> Sms(std::int32_t coding, const std::string& message) {
  // Captures by value, because OpenOn runs the function later, when the parameters are gone. The
  // lambda returns nothing, as ASSERT_TRUE requires. The message is set under the ASCII getter for
  // either coding; the cases with coding 1 rely on it reaching the Unicode read too.
  return [=] {
    ASSERT_TRUE(sim::SetOutputs("GetSMSCodingType", {coding}));
    ASSERT_TRUE(sim::SetText("GetSMSContent_ASCII", message));
  };
}

std::function<void()> BoardText(const char* getter, const std::string& text) {
  // Copies the text but only the pointer to the getter's name, so the name must outlive the
  // returned function, as a string literal does.
  return [=] { ASSERT_TRUE(sim::SetText(getter, text)); };
}

std::string Repeated(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

const std::string kNi = "\xE4\xBD\xA0";  // 你 in UTF-8

TEST_F(ConfigTab5SetTest, TextsReadFromTheDeviceAreShownWholeWhateverTheCodingChosen) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int entry;
    QString shown;
  };
  // Each text is longer than its field would take from the keyboard. The first is 189 bytes, over
  // the 127 of ASCII coding; the 127 stray bytes become as many replacement characters of 3 bytes
  // each; the APN is one over its 63.
  const Case cases[] = {
      {"a Unicode SMS of 63 characters", Sms(1, Repeated(kNi, 63)), 1043, QString(63, u'你')},
      {"an SMS of 127 bytes that are no UTF-8", Sms(0, std::string(127, '\xE9')), 1043,
       QString(127, QChar::ReplacementCharacter)},
      {"an APN of 64 characters", BoardText("Get3GAPN", std::string(64, 'a')), 1003,
       QString(64, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOn(c.arrange);
    EXPECT_EQ(Text(c.entry, kTracker), c.shown);
    // Changes the coding in both directions, as either change could make the entry apply its limit
    // to a text nobody edited.
    for (const int coding : {1, 0, 1}) {
      List(1023).setCurrentIndex(coding);
      EXPECT_EQ(Text(c.entry, kTracker), c.shown) << "coding " << coding;
    }
  }
}

TEST_F(ConfigTab5SetTest, TextsTheUserDidNotEditGoBackByteForByteCutOnlyToWhatTheirCodingSends) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int coding;  // chosen in 1023 before "Set"
    const char* setter;
    std::string sent;  // as the board keeps it (wide text as UTF-8)
  };
  // Qt's toPlainText returns a no-break space as an ordinary space and a line end as a single line
  // feed. The cases with this string and the one with CR LF would therefore fail if "Set" took the
  // bytes from the widget's text.
  const std::string nbsp = "\xC2\xA0";
  // Some literals are split after a hex escape, because the escape takes in every hex digit that
  // follows: written in one piece, the e after \xDF would become part of the number.
  const Case cases[] = {
      {"an APN in Latin-1",
       BoardText("Get3GAPN",
                 "stra\xDF"
                 "e.de"),
       0, "Set3GAPN",
       "stra\xDF"
       "e.de"},
      {"a machine name in Latin-1", BoardText("GetMachineName", "caf\xE9"), 0, "SetMachineName",
       "caf\xE9"},
      {"a phone number with a stray byte",
       [] {
         ASSERT_TRUE(sim::SetText("GetPhoneNumber", 0,
                                  "+49\xB7"
                                  "30"));
       },
       0, "SetPhoneNumber",
       "+49\xB7"
       "30"},
      {"an SMS in Latin-1",
       Sms(0,
           "Gr\xFC\xDF"
           "e"),
       0, "SetSMSContent_ASCII",
       "Gr\xFC\xDF"
       "e"},
      {"an SMS of 127 bytes that are no UTF-8", Sms(0, std::string(127, '\xE9')), 0,
       "SetSMSContent_ASCII", std::string(127, '\xE9')},
      {"an SMS with a no-break space", Sms(0, "a" + nbsp + "b"), 0, "SetSMSContent_ASCII",
       "a" + nbsp + "b"},
      {"an SMS with a CR LF", Sms(0, "one\r\ntwo"), 0, "SetSMSContent_ASCII", "one\r\ntwo"},
      {"a Unicode SMS of 63 characters", Sms(1, Repeated(kNi, 63)), 1, "SetSMSContent_Unicode",
       Repeated(kNi, 63)},
      {"a Unicode SMS with a byte-order mark", Sms(1, "\xEF\xBB\xBFhi"), 1, "SetSMSContent_Unicode",
       "\xEF\xBB\xBFhi"},
      {"a Unicode SMS with a no-break space", Sms(1, "x" + nbsp + "y"), 1, "SetSMSContent_Unicode",
       "x" + nbsp + "y"},
      // "Set" sends what the coding chosen then can send.
      {"a Unicode SMS sent in ASCII coding", Sms(1, Repeated(kNi, 63)), 0, "SetSMSContent_ASCII",
       Repeated(kNi, 42)},
      {"an APN of 64 characters", BoardText("Get3GAPN", std::string(64, 'a')), 0, "Set3GAPN",
       std::string(63, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOn(c.arrange);
    List(1023).setCurrentIndex(c.coding);
    const Call sent = Sent(Set(), c.setter);
    EXPECT_EQ(sent.text, c.sent);
  }
}

TEST_F(ConfigTab5SetTest, AnEditedTextGoesAsTheFieldShowsItAndOneEditedBackAsItWasRead) {
  const std::string latin1 = "caf\xE9";
  const QString shown = QString::fromUtf8(latin1);  // the byte that is no UTF-8 replaced
  struct Case {
    const char* name;
    std::function<void(QLineEdit&)> edit;
    std::string sent;
  };
  // An edit makes the visible text count: "caf", a replacement character and "s" go as 3 + 3 + 1 =
  // 7 bytes. Once Backspace has brought back the text as it was read, the four original bytes are
  // sent again, so it is the resulting text that decides and not the fact that keys were pressed.
  const Case cases[] = {
      {"replaced",
       [](QLineEdit& edit) {
         edit.selectAll();
         Type(edit, "new");
       },
       "new"},
      {"added to", [](QLineEdit& edit) { Type(edit, "s"); }, (shown + "s").toStdString()},
      {"added to and taken back",
       [](QLineEdit& edit) {
         Type(edit, "s");
         QTest::keyClick(&edit, Qt::Key_Backspace);
       },
       latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOn(BoardText("GetMachineName", latin1));
    QLineEdit& edit = Edit(1020);
    edit.setFocus();
    // Puts the cursor at the end with nothing selected, so that the typed "s" is appended and
    // Backspace removes just that character.
    edit.end(false);
    c.edit(edit);
    EXPECT_EQ(Sent(Set(), "SetMachineName").text, c.sent);
  }

  // A single-byte text sent in the other coding goes as the field shows it.
  OpenOn(Sms(0,
             "Gr\xFC\xDF"
             "e"));
  List(1023).setCurrentIndex(1);
  EXPECT_EQ(Sent(Set(), "SetSMSContent_Unicode").text, QString::fromUtf8("Gr\xFC\xDF"
                                                                         "e")
                                                           .toStdString());
}

TEST_F(ConfigTab5SetTest, TypingIntoTheSmsTextStopsAtTheLimitWhereverTheCursorIs) {
  // 122 of the 127 bytes are taken, which leaves room for five. The "zz" marks the end of the
  // text, so the test would notice if typing in the middle pushed characters out there.
  SmsEntry().setPlainText(QString(120, 'a') + "zz");
  QTextCursor cursor = SmsEntry().textCursor();
  cursor.setPosition(60);
  // textCursor() returned a copy, so moving it has no effect on the widget until it is set back.
  SmsEntry().setTextCursor(cursor);
  SmsEntry().setFocus();
  Type(SmsEntry(), "bbbbbbbbbb");  // 10 typed, 5 fit
  EXPECT_EQ(SmsEntry().toPlainText(), QString(60, 'a') + "bbbbb" + QString(60, 'a') + "zz");
}

}  // namespace
}  // namespace kmr4150::test
