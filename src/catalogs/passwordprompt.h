#pragma once
// The password prompt as the domain sees it: the window "Введите пароль" answers with the entered
// text, or with nothing when it was cancelled. Tests answer it from a queue.

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace vellumix {

class PasswordPrompt
{
public:
    PasswordPrompt() = default;
    virtual ~PasswordPrompt();
    Q_DISABLE_COPY_MOVE(PasswordPrompt)

    // The entered text on "ОК", nullopt on "Отмена".
    virtual std::optional<QString> askPassword() = 0;
};

// For tests: answers queued in advance; with none queued the prompt is cancelled.
class ScriptedPasswordPrompt final : public PasswordPrompt
{
public:
    ScriptedPasswordPrompt() = default;
    Q_DISABLE_COPY_MOVE(ScriptedPasswordPrompt)

    std::optional<QString> askPassword() override;

    void setNextAnswer(const QString &text) { m_answers.push_back({true, text}); }
    void setNextCancel() { m_answers.push_back({false, QString()}); }
    int askedCount() const { return m_asked; }
    qsizetype pendingAnswers() const { return qsizetype(m_answers.size()); }

private:
    struct Answer
    {
        bool accepted;
        QString text;
    };
    std::deque<Answer> m_answers;
    int m_asked = 0;
};

} // namespace vellumix
