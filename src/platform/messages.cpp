// The message sink registry, the caption rules and the scripted sink for tests.

#include "platform/messages.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace vellumix {
namespace {

// The fallback sink. It does not wait for input, so a program without a user interface goes on
// with the safe answer.
class StderrMessages final : public MessageSink
{
public:
    Answer show(const QString &text, const QString &caption, Icon, Buttons buttons) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        return safeAnswer(buttons);
    }
};

StderrMessages &stderrSink()
{
    // Built on first use, so messages() works even when called during static initialisation.
    static StderrMessages sink;
    return sink;
}

// Not owned; null means the stderr sink.
MessageSink *g_sink = nullptr;

} // namespace

MessageSink::~MessageSink() = default;

QString MessageSink::warningCaption()
{
    return u"ВНИМАНИЕ"_s;
}

QString MessageSink::errorCaption()
{
    return u"ОШИБКА"_s;
}

MessageSink::Answer MessageSink::safeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        // Both sets offer Cancel and share the return below the switch.
        break;
    }
    return Answer::Cancel;
}

void MessageSink::warning(const QString &text)
{
    show(text, warningCaption(), Icon::Warning, Buttons::Ok);
}

void MessageSink::error(const QString &text)
{
    show(text, errorCaption(), Icon::Error, Buttons::Ok);
}

void MessageSink::information(const QString &text)
{
    show(text, warningCaption(), Icon::Information, Buttons::Ok);
}

bool MessageSink::askYesNo(const QString &text, Icon icon)
{
    // Any answer other than Yes, Cancel included, counts as a refusal.
    return show(text, warningCaption(), icon, Buttons::YesNo) == Answer::Yes;
}

MessageSink::Answer MessageSink::ask(const QString &text, Buttons buttons, Icon icon)
{
    return show(text, warningCaption(), icon, buttons);
}

// Looks the sink up on each call. A reference kept by a caller would miss a later setMessages or
// ScopedMessages.
MessageSink &messages()
{
    return g_sink ? *g_sink : stderrSink();
}

void setMessages(MessageSink *sink)
{
    g_sink = sink;
}

// m_previous takes the old sink before the body replaces it. Nested scopes must end in reverse
// order, or an outdated sink is put back.
ScopedMessages::ScopedMessages(MessageSink *sink) : m_previous(g_sink)
{
    g_sink = sink;
}

ScopedMessages::~ScopedMessages()
{
    g_sink = m_previous;
}

MessageSink::Answer ScriptedMessages::show(const QString &text, const QString &caption, Icon icon,
                                           Buttons buttons)
{
    // Used when the queue is empty. A queued answer is returned without checking that it fits the
    // buttons.
    Answer answer = safeAnswer(buttons);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_shown.append(Shown{text, caption, icon, buttons, answer});
    return answer;
}

void ScriptedMessages::clear()
{
    m_answers.clear();
    m_shown.clear();
}

} // namespace vellumix
