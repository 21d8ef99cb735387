#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QWidget>
#include <memory>

#include "AppMainWindow.h"
#include "SingleInstance.h"

namespace kmr4150::test {
namespace {

using namespace std::chrono_literals;

// A session bus of the test's own, which no desktop program shares.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    ASSERT_TRUE(daemon_.waitForStarted(5000)) << "cannot start dbus-daemon";
    const QDeadlineTimer deadline(5000);
    while (!daemon_.canReadLine() && !deadline.hasExpired()) daemon_.waitForReadyRead(100);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    ASSERT_FALSE(address_.isEmpty()) << "dbus-daemon told no address";
  }

  void TearDown() override {
    SetAppMainWindow(nullptr);
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }

  // A connection to the test's bus, as another program would have.
  QDBusConnection Connect(const QString& name) {
    connections_.append(name);
    return QDBusConnection::connectToBus(address_, name);
  }

  QString Owner() {
    QDBusConnection bus = Connect(QStringLiteral("observer"));
    return bus.interface()->serviceOwner(QString::fromLatin1(SingleInstance::kServiceName));
  }

  QProcess daemon_;
  QString address_;
  QStringList connections_;
};

// The second program is the utility itself, started on the same bus while this process holds
// the name with a main window: it asks, the window comes to the front, the program ends with 0.
TEST_F(SingleInstanceTest, SecondProgramHandsOverToTheFirstAndExitsWithZero) {
  SingleInstance first(Connect(QStringLiteral("first")));
  ASSERT_EQ(first.ClaimOrHandOver(), std::nullopt) << "the first program does not run";
  QWidget window;
  SetAppMainWindow(&window);
  QWidget other;  // in front, and active, until the hand-over
  other.show();
  other.activateWindow();
  QCoreApplication::processEvents();
  ASSERT_FALSE(window.isVisible());

  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(KMR_UTILITY_PROGRAM), {});
  ASSERT_TRUE(second.waitForStarted(5000));
  // This process answers while the second waits: its event loop runs meanwhile.
  const QDeadlineTimer deadline(30000);
  while (second.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.waitForFinished(20);
  }
  ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second program kept running";
  QCoreApplication::processEvents();

  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.isActiveWindow());
  EXPECT_EQ(Owner(), QDBusConnection(QStringLiteral("first")).baseService())
      << "the first program no longer holds the name";
}

TEST_F(SingleInstanceTest, WithoutASessionBusTheProgramRunsAlone) {
  SingleInstance alone(QDBusConnection(QStringLiteral("never-connected")));
  EXPECT_EQ(alone.ClaimOrHandOver(), std::nullopt);
}

// A first program that never answers (here it cannot: the request waits on its own thread)
// keeps the second waiting no longer than its time-out; the second then does not run.
TEST_F(SingleInstanceTest, FirstThatDoesNotAnswerIsWaitedForABoundedTimeAndTheSecondEnds) {
  SingleInstance first(Connect(QStringLiteral("first")));
  ASSERT_EQ(first.ClaimOrHandOver(), std::nullopt);
  SingleInstance second(Connect(QStringLiteral("second")), 300ms);
  EXPECT_EQ(second.ClaimOrHandOver(), 1);
}

// The name goes with the program that held it: once it has ended, the next one runs.
TEST_F(SingleInstanceTest, NextProgramRunsOnceTheFirstHasEnded) {
  {
    SingleInstance first(Connect(QStringLiteral("first")));
    ASSERT_EQ(first.ClaimOrHandOver(), std::nullopt);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("first"));
  SingleInstance next(Connect(QStringLiteral("next")));
  EXPECT_EQ(next.ClaimOrHandOver(), std::nullopt);
  EXPECT_EQ(Owner(), QDBusConnection(QStringLiteral("next")).baseService());
}

}  // namespace
}  // namespace kmr4150::test
