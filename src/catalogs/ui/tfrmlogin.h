#pragma once
// The password prompt frmLogin, caption "Введите пароль": one masked field in the group "Пароль",
// "ОК" (Enter) and "Отмена" (Esc). On show the field is emptied and takes the focus. The entered
// text leaves the window only as the answer of the prompt; it is never logged or shown.

#include "catalogs/passwordprompt.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace vellumix {

class TfrmLogin final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmLogin)

public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    QString password() const;
    QLineEdit *passwordEdit() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // Emitted each time the window is shown (tests answer the modal prompt from here).
    void shown();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The prompt the domain asks: shows frmLogin modally.
class LoginPrompt final : public PasswordPrompt
{
public:
    explicit LoginPrompt(TfrmLogin &window) : m_window(window) {}
    Q_DISABLE_COPY_MOVE(LoginPrompt)

    std::optional<QString> askPassword() override;

private:
    TfrmLogin &m_window;
};

} // namespace vellumix
