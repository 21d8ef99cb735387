#include "LockWaitNotice.h"

#include <QFontMetrics>
#include <QPainter>

#include "AlarmRed.h"
#include "files/FileLock.h"

namespace kmr4150 {
namespace {

constexpr double kTextContrast = 4.5;
constexpr int kMargin = 16;

// The window's active text on its active face; black or white where a theme's pair reads less.
QColor TextColor(const QPalette& palette) {
  const QColor face = palette.color(QPalette::Active, QPalette::Window);
  const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
  if (ContrastRatio(text, face) >= kTextContrast) return text;
  return ContrastRatio(Qt::black, face) >= ContrastRatio(Qt::white, face) ? QColor(Qt::black)
                                                                          : QColor(Qt::white);
}

// A framed panel of text that paints the same whether its window takes input or not.
class NoticePanel final : public QWidget {
 public:
  explicit NoticePanel(QWidget& window) : QWidget(&window) {}

  void SetText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    const QWidget& window = *parentWidget();
    const QSize needed = QFontMetrics(font()).boundingRect(QRect(), Qt::AlignCenter, text).size() +
                         QSize(2 * kMargin, 2 * kMargin);
    const QSize size = needed.boundedTo(window.size());
    setGeometry(QRect(
        QPoint((window.width() - size.width()) / 2, (window.height() - size.height()) / 2), size));
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    const QColor text = TextColor(palette());
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Window));
    painter.setPen(text);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

}  // namespace

LockWaitNotice::LockWaitNotice(QWidget* window, TimerService& timers, QString lockName,
                               std::string lockPath, std::chrono::milliseconds timeout)
    : timers_(&timers),
      lockName_(std::move(lockName)),
      lockPath_(std::move(lockPath)),
      left_(timeout) {
  if (window == nullptr) return;
  panel_ = new NoticePanel(*window);
  panel_->setObjectName(QString::fromLatin1(kObjectName));
  Show();
  panel_->raise();
  panel_->show();
  timers_->SetTimer(*this, kCountdownTimer, kCountdownMs);
}

LockWaitNotice::~LockWaitNotice() {
  timers_->KillTimers(*this);
  delete panel_.data();
}

QString LockWaitNotice::Text(const QString& lockName, const std::string& lockPath,
                             const QString& holder, std::chrono::milliseconds left) {
  // Whole seconds, rounded up: "0 s left" only once the wait is over.
  const long long seconds = (std::max<long long>(left.count(), 0) + 999) / 1000;
  return QStringLiteral("Waiting for %1 %2\nheld by %3\n%4 s left")
      .arg(lockName, QString::fromStdString(lockPath), holder)
      .arg(seconds);
}

void LockWaitNotice::OnTimer(int timerId) {
  if (timerId != kCountdownTimer) return;
  left_ -= std::chrono::milliseconds(kCountdownMs);
  Show();
}

void LockWaitNotice::Show() {
  if (panel_ == nullptr) return;
  // Read again each time: the holder may change while we wait.
  const QString holder =
      QString::fromStdString(files::HolderText(files::FileLock::CurrentHolder(lockPath_)));
  static_cast<NoticePanel*>(panel_.data())->SetText(Text(lockName_, lockPath_, holder, left_));
}

}  // namespace kmr4150
