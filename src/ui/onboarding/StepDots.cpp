#include "ui/onboarding/StepDots.h"

#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vesk {

namespace {

constexpr int kDot = 6;
constexpr int kGap = 10;

// One dot: a widget of its own, so that a screen reader finds it and reads its name.
class Dot final : public QWidget {
  public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(kDot, kDot); }

    void setCurrent(bool current) {
        current_ = current;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(current_ ? Brand::accentA() : Style::primary(palette(), 0.18));
        painter.drawEllipse(QRectF(0, 0, kDot, kDot));
    }

  private:
    bool current_ = false;
};

} // namespace

StepDots::StepDots(const QStringList& names, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* dot = new Dot(this);
        //: A dot under the walkthrough: %1 its place, %2 how many there are, %3 the step's name.
        dot->setAccessibleName(tr("Step %1 of %2: %3").arg(i + 1).arg(names.size()).arg(names[i]));
        row->addWidget(dot);
        dots_ << dot;
    }
    setFixedSize(int(names.size()) * kDot + int(names.size() - 1) * kGap, kDot);
    setCurrent(0);
}

void StepDots::setCurrent(int current) {
    current_ = current;
    for (qsizetype i = 0; i < dots_.size(); ++i) {
        static_cast<Dot*>(dots_[i])->setCurrent(i == current);
        dots_[i]->setAccessibleDescription(i == current ? tr("The current step") : QString());
    }
    if (current >= 0 && current < dots_.size())
        setAccessibleName(tr("Step %1 of %2").arg(current + 1).arg(dots_.size()));
}

} // namespace vesk
