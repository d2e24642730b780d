// The change window shown while a catalog opens.

#include "core/ui/tfrmdbchangesplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

// The window flags keep this a separate top-level window even with a parent; the parent still owns
// and deletes it.
TfrmDBChangeSplash::TfrmDBChangeSplash(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_label(new QLabel(u"Пожалуйста подождите..."_s, this)), m_indicator(new QProgressBar(this))
{
    setObjectName(u"frmDBChangeSplash"_s);
    setWindowTitle(u"Пожалуйста подождите..."_s);
    // Without this the window would take activation, and with it the keyboard focus, from the
    // window below.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QFont font = m_label->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    font.setBold(true);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    // A range of nothing makes the bar run on its own: the animation of the window.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setFixedHeight(12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(m_label);
    layout->addWidget(m_indicator);
    // The size is fixed here, so showOver() can rely on width() and height() before the window was
    // ever shown.
    setFixedSize(320, 96);
}

TfrmDBChangeSplash::~TfrmDBChangeSplash() = default;

void TfrmDBChangeSplash::showOver(const QWidget *anchor)
{
    QRect area;
    if (anchor && anchor->isVisible())
        area = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a visible anchor nor a screen the area stays empty and the position is left
    // alone. An anchor of 1000x700 at (0, 0) has its centre at (499, 349); less half of 320x96 the
    // window goes to (339, 301).
    if (!area.isEmpty())
        move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
}

} // namespace vellumix
