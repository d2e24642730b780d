#pragma once
// Message boxes with the program's fixed captions, behind an interface: domain code asks through
// messages(), the application installs the widget sink, tests install ScriptedMessages, so no
// test ever waits on a modal box.

#include <QList>
#include <QString>

#include <deque>

namespace vellumix {

class MessageSink
{
public:
    enum class Icon
    {
        Information,
        Warning,
        Error,
        Question
    };
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No
    };

    MessageSink() = default;
    virtual ~MessageSink();
    Q_DISABLE_COPY_MOVE(MessageSink)

    virtual Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) = 0;

    void warning(const QString &text);     // caption "ВНИМАНИЕ"
    void error(const QString &text);       // caption "ОШИБКА"
    void information(const QString &text); // caption "ВНИМАНИЕ"
    // Caption "ВНИМАНИЕ", Yes/No; true on Yes.
    bool askYesNo(const QString &text, Icon icon = Icon::Question);
    // Caption "ВНИМАНИЕ" with the given buttons.
    Answer ask(const QString &text, Buttons buttons, Icon icon = Icon::Question);

    static QString warningCaption(); // "ВНИМАНИЕ"
    static QString errorCaption();   // "ОШИБКА"
    // The answer that changes nothing: Ok for Ok, Cancel for OkCancel/YesNoCancel, No for YesNo.
    static Answer safeAnswer(Buttons buttons);
};

// The process-wide sink. Until one is installed, a sink that writes the text to stderr and
// returns the safe answer.
MessageSink &messages();
// nullptr restores the stderr sink. The caller keeps ownership.
void setMessages(MessageSink *sink);

// Installs a sink for a scope and restores the previous one.
class ScopedMessages final
{
public:
    explicit ScopedMessages(MessageSink *sink);
    ~ScopedMessages();
    Q_DISABLE_COPY_MOVE(ScopedMessages)

private:
    MessageSink *m_previous;
};

// For tests: answers from a queue, records every box shown.
class ScriptedMessages final : public MessageSink
{
public:
    struct Shown
    {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
        Answer answer;
    };

    ScriptedMessages() = default;
    Q_DISABLE_COPY_MOVE(ScriptedMessages)

    Answer show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override;

    void setNextAnswer(Answer answer) { m_answers.push_back(answer); }
    const QList<Shown> &shown() const { return m_shown; }
    qsizetype pendingAnswers() const { return qsizetype(m_answers.size()); }
    void clear();

private:
    std::deque<Answer> m_answers;
    QList<Shown> m_shown;
};

} // namespace vellumix
