/*
 * Decides through ownership of a bus name whether this process runs. ClaimOrHandOver exports this
 * object, tries to claim the name and, where another process holds it, calls Activate there and
 * waits for the reply. A bus that cannot be used lets the program run alone, but a holder that
 * fails to answer stops it.
 */
#include "SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QWidget>
#include <cstdio>

#include "AppMainWindow.h"

namespace kmr4150 {

SingleInstance::SingleInstance(QDBusConnection bus, std::chrono::milliseconds answerTimeout)
    : bus_(std::move(bus)), answerTimeout_(answerTimeout) {}

std::optional<int> SingleInstance::ClaimOrHandOver() {
  QDBusConnectionInterface* const busDaemon = bus_.interface();
  if (!bus_.isConnected() || busDaemon == nullptr) return std::nullopt;
  const QString service = QString::fromLatin1(kServiceName);
  const QString path = QString::fromLatin1(kObjectPath);
  // The object first, so that a later program that sees the name finds whom to ask.
  if (!bus_.registerObject(path, this, QDBusConnection::ExportScriptableSlots)) {
    std::fprintf(stderr, "KMR4150_Utility: cannot offer %s on the session bus; running alone\n",
                 kObjectPath);
    return std::nullopt;
  }
  // A running utility that ends between our claim and our request leaves the name free.
  constexpr int kAttempts = 3;
  QString failure;
  // Each round claims anew: if the holder vanished before the call, the next claim can win the
  // name. Three such misses in a row end in status 1.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const auto claimed =
        busDaemon->registerService(service, QDBusConnectionInterface::DontQueueService,
                                   QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid()) {
      std::fprintf(stderr,
                   "KMR4150_Utility: cannot claim %s on the session bus (%s); running alone\n",
                   kServiceName, qPrintable(claimed.error().message()));
      return std::nullopt;
    }
    if (claimed.value() == QDBusConnectionInterface::ServiceRegistered) return std::nullopt;
    if (attempt == 0) {
      std::fprintf(stderr, "KMR4150_Utility: already running; asking it to come to the front\n");
    }
    // Blocks this thread until the reply, an error or the timeout.
    const QDBusMessage answer = bus_.call(
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Activate")),
        QDBus::Block, static_cast<int>(answerTimeout_.count()));
    if (answer.type() == QDBusMessage::ReplyMessage) {
      bus_.unregisterObject(path);
      return 0;
    }
    failure = answer.errorMessage();
    // Only a vanished holder is worth another claim. A timeout or a refusal leaves the loop at
    // once, so the full wait is not repeated.
    if (answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
        answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
      break;
    }
  }
  bus_.unregisterObject(path);
  std::fprintf(stderr,
               "KMR4150_Utility: the running KMR4150_Utility did not answer (%s; waited at most "
               "%lld ms); this one does not start beside it\n",
               qPrintable(failure), static_cast<long long>(answerTimeout_.count()));
  return 1;
}

// Without a main window the request does nothing, yet the caller still gets its reply and ends
// with 0.
void SingleInstance::Activate() {
  QWidget* const window = AppMainWindow();
  if (window == nullptr) return;
  // Clearing just the minimized bit keeps a maximized window maximized when it comes back.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace kmr4150
