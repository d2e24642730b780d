// The password prompt window.

#include "catalogs/ui/tfrmlogin.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellumix {

// Asks for a password in a modal window and hands the text out once. LoginPrompt::askPassword runs
// the window with exec; showEvent empties the field before each display, and done leaves the text
// in place only for an accepted prompt, so that it can still be read after the window has closed.
TfrmLogin::TfrmLogin(QWidget *parent)
    : QDialog(parent), m_edit(new QLineEdit), m_ok(new QPushButton(u"ОК"_s)),
      m_cancel(new QPushButton(u"Отмена"_s))
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"Введите пароль"_s);
    setModal(true);

    m_edit->setObjectName(u"ePassword"_s);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMinimumWidth(200);
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);

    auto *group = new QGroupBox(u"Пароль"_s);
    auto *row = new QHBoxLayout(group);
    auto *label = new QLabel(u"Пароль :"_s);
    label->setBuddy(m_edit);
    row->addWidget(label);
    row->addWidget(m_edit, 1);

    m_ok->setObjectName(u"btnOk"_s);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel->setObjectName(u"btnCancel"_s);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

TfrmLogin::~TfrmLogin() = default;

QString TfrmLogin::password() const
{
    return m_edit->text();
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    m_edit->clear();
    QDialog::showEvent(event);
    // A reused window could otherwise open with the focus on the button pressed last.
    m_edit->setFocus(Qt::OtherFocusReason);
    Q_EMIT shown();
}

void TfrmLogin::done(int result)
{
    QDialog::done(result);
    // The text stays only until the caller has read it: the next show empties it anyway, but
    // a cancelled prompt keeps nothing.
    if (result != Accepted)
        m_edit->clear();
}

std::optional<QString> LoginPrompt::askPassword()
{
    // Cancelling gives nullopt, while an empty password confirmed with ОК comes back as an empty
    // string, so a caller can tell the two apart.
    if (m_window.exec() != QDialog::Accepted)
        return std::nullopt;
    // Copied before the field is emptied; after this the window no longer holds the password.
    QString text = m_window.password();
    m_window.passwordEdit()->clear();
    return text;
}

} // namespace vellumix
