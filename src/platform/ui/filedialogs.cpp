// QFileDialog wrappers with a queue of scripted answers for tests.

#include "platform/ui/filedialogs.h"

#include <QFileDialog>
#include <QStringList>

#include <deque>

using namespace Qt::StringLiterals;

namespace vellumix::dialogs {
namespace {

// Shows the open, save and folder dialogs, or answers from a queue without showing them. Each
// dialog function asks takeQueued first, and a hit returns before any filter is converted or
// widget touched. The queue is one static list shared by the three functions, so answers must be
// queued in the order the dialogs will come up.
std::deque<QString> &queued()
{
    static std::deque<QString> names;
    return names;
}

// The result tells whether an answer was there, since the name itself may be "" for a cancelled
// dialog.
bool takeQueued(QString *name)
{
    if (queued().empty())
        return false;
    *name = queued().front();
    queued().pop_front();
    return true;
}

} // namespace

void setNextFileName(const QString &name)
{
    queued().push_back(name);
}

void clearNextFileNames()
{
    queued().clear();
}

bool hasNextFileName()
{
    return !queued().empty();
}

QString toQtFilter(const QString &filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts go in pairs, caption then patterns. "JPEG Image File (*.jpg)|*.jpg|All|*.*" gives
    // "JPEG Image File (*.jpg);;All (*.*)"; a last caption without patterns gets "(*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString desc = parts.at(i).trimmed();
        const QString patterns =
            i + 1 < parts.size() ? parts.at(i + 1).split(u';', Qt::SkipEmptyParts).join(u' ') : u"*"_s;
        const QString tail = u'(' + patterns + u')';
        // Qt takes the patterns from the last parentheses of the entry, so patterns the caption
        // already shows (in the Windows form "*.bmp;*.jpg") are replaced, not shown twice.
        const qsizetype open = desc.lastIndexOf(u'(');
        // The asterisk test keeps parentheses that are plain caption text, such as "Scans (old)".
        if (desc.endsWith(u')') && open >= 0 && desc.indexOf(u'*', open) >= 0)
            desc = desc.left(open).trimmed();
        out.append(desc.isEmpty() ? tail : desc + u' ' + tail);
    }
    return out.join(u";;"_s);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    QString name;
    if (takeQueued(&name))
        return name;
    return QFileDialog::getOpenFileName(parent, caption, dir, toQtFilter(filter));
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    QString name;
    if (takeQueued(&name))
        return name;
    return QFileDialog::getSaveFileName(parent, caption, dir, toQtFilter(filter));
}

QString folder(QWidget *parent, const QString &caption, const QString &dir)
{
    QString name;
    if (takeQueued(&name))
        return name;
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

} // namespace vellumix::dialogs
