// The vertical side tab: a tool button drawn rotated by a quarter turn.

#include "core/ui/sidetab.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace vellumix {

SideTab::SideTab(const QString &text, QWidget *parent) : QToolButton(parent)
{
    setText(text);
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

SideTab::~SideTab() = default;

QSize SideTab::sizeHint() const
{
    if (!m_measured.isValid() || m_measuredText != text() || m_measuredFont != font()) {
        const QFontMetrics fm(font());
        m_measured = QSize(fm.height() + 10, fm.horizontalAdvance(text()) + 24);
        m_measuredText = text();
        m_measuredFont = font();
    }
    return m_measured;
}

void SideTab::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The panel is drawn upright; only the text is turned.
    option.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    p.translate(0, height());
    p.rotate(-90);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}

} // namespace vellumix
