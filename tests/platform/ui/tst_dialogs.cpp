// Widget message boxes and file dialogs: Russian buttons, answers mapped, queued file names.

#include "platform/ui/filedialogs.h"
#include "platform/ui/widgetmessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace vellumix;

using Answer = MessageSink::Answer;
using Buttons = MessageSink::Buttons;
using Icon = MessageSink::Icon;

// Test data columns store their values as QVariant, so both enums must be known to the meta-type
// system.
Q_DECLARE_METATYPE(MessageSink::Buttons)
Q_DECLARE_METATYPE(MessageSink::Answer)

class TestDialogs final : public QObject
{
    Q_OBJECT

    QStringList m_buttonTexts;
    // Title, icon and button texts are copied while the box is open, because the tests compare
    // them after show() or error() has returned.
    QString m_title;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;

    // Presses the button with the given text in the next modal box, or Esc when text is empty.
    void answerNextBox(const QString &text)
    {
        // Must be called before the box is shown. Showing it blocks the caller, and the timer then
        // fires inside the event loop of the box.
        QTimer::singleShot(0, this, [this, text] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                answerNextBox(text); // not shown yet: look again on the next round
                return;
            }
            // Everything is recorded before a button is pressed, since the press closes the box.
            m_title = box->windowTitle();
            m_icon = box->icon();
            m_buttonTexts.clear();
            for (QAbstractButton *b : box->buttons())
                m_buttonTexts << b->text();
            if (text.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            // A text that matches no button presses nothing and leaves the box open, so the test
            // would not go on.
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == text)
                    b->click();
            }
        });
    }

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("ok") << Buttons::Ok << u"ОК"_s << Answer::Ok << QStringList{u"ОК"_s};
        QTest::newRow("yes") << Buttons::YesNo << u"Да"_s << Answer::Yes << QStringList{u"Да"_s, u"Нет"_s};
        QTest::newRow("no") << Buttons::YesNo << u"Нет"_s << Answer::No << QStringList{u"Да"_s, u"Нет"_s};
        // An empty text means Esc. With no Cancel button in the box, Esc has to count as No.
        QTest::newRow("esc on yes/no")
            << Buttons::YesNo << QString() << Answer::No << QStringList{u"Да"_s, u"Нет"_s};
        QTest::newRow("cancel") << Buttons::YesNoCancel << u"Отмена"_s << Answer::Cancel
                                << QStringList{u"Да"_s, u"Нет"_s, u"Отмена"_s};
        // Here a Cancel button exists, so Esc gives Cancel.
        QTest::newRow("esc on ok/cancel")
            << Buttons::OkCancel << QString() << Answer::Cancel << QStringList{u"ОК"_s, u"Отмена"_s};
    }

    void answers()
    {
        QFETCH(Buttons, buttons);
        QFETCH(QString, press);
        QFETCH(Answer, answer);
        QFETCH(QStringList, texts);
        WidgetMessageSink sink;
        answerNextBox(press);
        QCOMPARE(sink.show(u"Текст"_s, u"ВНИМАНИЕ"_s, Icon::Warning, buttons), answer);
        QCOMPARE(m_title, u"ВНИМАНИЕ"_s);
        QCOMPARE(m_icon, QMessageBox::Warning);
        // Both lists are sorted because the order of the buttons is not part of the check.
        m_buttonTexts.sort();
        texts.sort();
        QCOMPARE(m_buttonTexts, texts);
    }

    void errorBoxIcon()
    {
        WidgetMessageSink sink;
        answerNextBox(u"ОК"_s);
        sink.error(u"Ошибка"_s);
        // error() is given the message alone, so the title and the critical icon come from the
        // sink.
        QCOMPARE(m_title, u"ОШИБКА"_s);
        QCOMPARE(m_icon, QMessageBox::Critical);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("qt");
        QTest::newRow("one") << u"XML Files|*.xml"_s << u"XML Files (*.xml)"_s;
        // The caption already ends with its patterns, so they must not be added a second time.
        QTest::newRow("patterns in caption")
            << u"JPEG Image File (*.jpg)|*.jpg"_s << u"JPEG Image File (*.jpg)"_s;
        // Caption and patterns alternate between the "|" signs. Each pair becomes one Qt filter,
        // the pairs are joined by ";;", and ";" between patterns becomes a space.
        QTest::newRow("several") << u"Images|*.bmp;*.jpg|All|*.*"_s << u"Images (*.bmp *.jpg);;All (*.*)"_s;
        // Patterns in the caption are replaced by the space-separated form, because Qt reads the
        // patterns from the parentheses.
        QTest::newRow("windows patterns in caption")
            << u"Картинки (*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg"_s << u"Картинки (*.bmp *.png *.jpg)"_s;
        // "(UTF-8)" is no pattern list, so it stays and the real patterns follow in their own
        // parentheses.
        QTest::newRow("other parentheses kept") << u"Text (UTF-8)|*.txt"_s << u"Text (UTF-8) (*.txt)"_s;
        // Without a "|" there is nothing to convert and the text passes through unchanged.
        QTest::newRow("qt form kept") << u"Text (*.txt)"_s << u"Text (*.txt)"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void filters()
    {
        QFETCH(QString, windows);
        QFETCH(QString, qt);
        QCOMPARE(dialogs::toQtFilter(windows), qt);
    }

    void queuedNames()
    {
        // The three names wait in one queue shared by the open, save and folder dialogs, and are
        // taken in the order they were set. The empty one stands for a cancelled dialog.
        dialogs::setNextFileName(u"/tmp/a.xml"_s);
        dialogs::setNextFileName(QString());
        dialogs::setNextFileName(u"/tmp/folder"_s);
        QCOMPARE(dialogs::openFileName(nullptr, u"c"_s, u"/"_s, u"XML Files|*.xml"_s), u"/tmp/a.xml"_s);
        QCOMPARE(dialogs::saveFileName(nullptr, u"c"_s, u"/"_s, QString()), QString()); // cancelled
        // The cancelled answer used up its own entry only; the folder is still waiting.
        QVERIFY(dialogs::hasNextFileName());
        QCOMPARE(dialogs::folder(nullptr, u"Выберите каталог базы данных"_s, u"/"_s), u"/tmp/folder"_s);
        QVERIFY(!dialogs::hasNextFileName());
        dialogs::setNextFileName(u"x"_s);
        dialogs::clearNextFileNames();
        QVERIFY(!dialogs::hasNextFileName());
    }
};

// Message boxes are widgets and need a QApplication, which this macro creates.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
