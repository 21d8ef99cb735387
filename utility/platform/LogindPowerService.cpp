#include "LogindPowerService.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace kmr4150 {
namespace {

// logind answers at once: it queues the sleep and replies before the machine goes down.
constexpr int kReplyTimeoutMs = 5000;

}  // namespace

bool LogindPowerService::Suspend() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Suspend"));
  call << false;  // not interactive: no password prompt, and inhibitors are respected
  const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, kReplyTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace kmr4150
