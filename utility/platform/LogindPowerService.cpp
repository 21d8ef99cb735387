#include "LogindPowerService.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>

namespace kmr4150 {
namespace {

// logind answers at once: it queues the sleep and replies before the machine goes down.
constexpr int kReplyTimeoutMs = 5000;

}  // namespace

bool LogindPowerService::Suspend() {
  QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                         QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"),
                         QDBusConnection::systemBus());
  if (!manager.isValid()) return false;
  manager.setTimeout(kReplyTimeoutMs);
  const QDBusMessage reply = manager.call(QStringLiteral("Suspend"), false);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace kmr4150
