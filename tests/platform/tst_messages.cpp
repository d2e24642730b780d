// The message sink: captions, safe answers, the scripted queue, the process-wide sink.

#include "platform/messages.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace vellumix;

using Answer = MessageSink::Answer;
using Buttons = MessageSink::Buttons;
using Icon = MessageSink::Icon;

// Test data columns are kept as QVariant, so the two enums used in safeAnswers_data() have to be
// known to the meta-type system.
Q_DECLARE_METATYPE(MessageSink::Buttons)
Q_DECLARE_METATYPE(MessageSink::Answer)

class TestMessages final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Warnings, information and questions share one caption, so the icon is what tells them apart;
    // only errors have another. The question finds no queued answer and so counts as No.
    void captions()
    {
        ScriptedMessages sink;
        sink.warning(u"w"_s);
        sink.error(u"e"_s);
        sink.information(u"i"_s);
        QVERIFY(!sink.askYesNo(u"q"_s, Icon::Warning));
        // Records are kept in the order of the calls, which the indexes below rely on.
        const auto &shown = sink.shown();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].caption, u"ВНИМАНИЕ"_s);
        QCOMPARE(shown[0].icon, Icon::Warning);
        QCOMPARE(shown[1].caption, u"ОШИБКА"_s);
        QCOMPARE(shown[1].icon, Icon::Error);
        QCOMPARE(shown[2].caption, u"ВНИМАНИЕ"_s);
        QCOMPARE(shown[2].icon, Icon::Information);
        QCOMPARE(shown[3].caption, u"ВНИМАНИЕ"_s);
        QCOMPARE(shown[3].text, u"q"_s);
        QCOMPARE(shown[3].buttons, Buttons::YesNo);
        QCOMPARE(shown[3].icon, Icon::Warning);
    }

    // With nothing queued, the answer is the one that agrees to nothing: Cancel where that button
    // exists, otherwise No, and Ok only when it is the sole button.
    void safeAnswers_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Answer>("answer");
        QTest::newRow("Ok") << Buttons::Ok << Answer::Ok;
        QTest::newRow("OkCancel") << Buttons::OkCancel << Answer::Cancel;
        QTest::newRow("YesNo") << Buttons::YesNo << Answer::No;
        QTest::newRow("YesNoCancel") << Buttons::YesNoCancel << Answer::Cancel;
    }

    void safeAnswers()
    {
        QFETCH(Buttons, buttons);
        QFETCH(Answer, answer);
        ScriptedMessages sink;
        QCOMPARE(sink.show(u"t"_s, u"c"_s, Icon::Question, buttons), answer);
        // The record also keeps the answer that was handed back.
        QCOMPARE(sink.shown().first().answer, answer);
    }

    void queuedAnswersInOrder()
    {
        // Queued answers are used first in, first out, one per question. The third question finds
        // the queue empty and falls back to No.
        ScriptedMessages sink;
        sink.setNextAnswer(Answer::Yes);
        sink.setNextAnswer(Answer::Cancel);
        QCOMPARE(sink.pendingAnswers(), 2);
        QVERIFY(sink.askYesNo(u"first"_s));
        QCOMPARE(sink.ask(u"second"_s, Buttons::YesNoCancel), Answer::Cancel);
        QVERIFY(!sink.askYesNo(u"third, nothing queued"_s));
        QCOMPARE(sink.pendingAnswers(), 0);
        QCOMPARE(sink.shown().size(), 3);
        sink.clear();
        QVERIFY(sink.shown().isEmpty());
    }

    void processWideSink()
    {
        // Both sinks are declared outside the scopes so that they outlive the guards and can be
        // inspected afterwards.
        ScriptedMessages outer;
        ScriptedMessages inner;
        {
            // The guard installs a sink and puts the previous one back when its scope ends, so
            // guards nest: outer, inner, outer again, then none. The braces decide who receives a
            // message.
            ScopedMessages useOuter(&outer);
            messages().warning(u"to outer"_s);
            {
                ScopedMessages useInner(&inner);
                inner.setNextAnswer(Answer::Yes);
                QVERIFY(messages().askYesNo(u"to inner"_s));
            }
            messages().error(u"outer again"_s);
        }
        QCOMPARE(outer.shown().size(), 2);
        QCOMPARE(inner.shown().size(), 1);
        QCOMPARE(inner.shown().first().text, u"to inner"_s);
        // With no sink installed, questions get the safe answer and nothing blocks.
        QVERIFY(!messages().askYesNo(u"nobody listens"_s));
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
