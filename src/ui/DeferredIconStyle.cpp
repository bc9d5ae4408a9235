#include "ui/DeferredIconStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace ostrune {
namespace {

// An icon that asks the style for the real one the first time it is drawn or measured.
class DeferredIconEngine : public QIconEngine {
 public:
  struct Request {
    QPointer<const QStyle> style;
    QStyle::StandardPixmap which;
    QPointer<const QWidget> widget;  // the widget that asked, while it lives
    std::optional<QIcon> icon;       // once asked for
  };

  explicit DeferredIconEngine(std::shared_ptr<Request> request) : request_(std::move(request)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  // The size is in the device's pixels already: the icon is asked at a ratio of 1.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, 1.0, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }
  QString iconName() override { return icon().name(); }
  QString key() const override { return QStringLiteral("ostrune.deferred"); }
  // The copies share the icon, which is then asked for once.
  QIconEngine* clone() const override { return new DeferredIconEngine(request_); }

 private:
  const QIcon& icon() {
    if (!request_->icon) {
      // The style's own answer (the proxy's base), or nothing once the style has gone.
      const QStyle* style = request_->style;
      const auto* proxy = qobject_cast<const QProxyStyle*>(style);
      const QStyle* base = proxy != nullptr ? proxy->baseStyle() : nullptr;
      request_->icon = base != nullptr
                           ? base->standardIcon(request_->which, nullptr, request_->widget)
                           : QIcon();
    }
    return *request_->icon;
  }

  std::shared_ptr<Request> request_;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const {
  // An option lives only for the call: an icon asked for with one is asked for at once.
  if (option != nullptr) {
    return QProxyStyle::standardIcon(standardIcon, option, widget);
  }
  auto request = std::make_shared<DeferredIconEngine::Request>();
  request->style = this;
  request->which = standardIcon;
  request->widget = widget;
  return QIcon(new DeferredIconEngine(std::move(request)));
}

}  // namespace ostrune
