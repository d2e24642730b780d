#pragma once
// The change window frmDBChangeSplash: a small topmost window with "Пожалуйста подождите..." and a
// running indicator, shown over the centre of the main window while a catalog is being opened.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace vellumix {

class TfrmDBChangeSplash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmDBChangeSplash)

public:
    explicit TfrmDBChangeSplash(QWidget *parent = nullptr);
    ~TfrmDBChangeSplash() override;

    // Shows the window centred over the given widget (the screen's centre without one).
    void showOver(const QWidget *anchor);
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
    QProgressBar *m_indicator;
};

} // namespace vellumix
