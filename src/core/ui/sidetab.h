#pragma once
// A tab with vertical text at the edge of the dock site. Qt docks have no auto-hide, so a panel
// set to auto-hide collapses into one of these; pressing it slides the panel out and back.

#include <QToolButton>

namespace vellumix {

class SideTab final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SideTab)

public:
    explicit SideTab(const QString &text, QWidget *parent = nullptr);
    ~SideTab() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Layouts ask for the size many times over; measuring the text each time costs a shaping.
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QSize m_measured;
};

} // namespace vellumix
