// The program's entry: one running copy, the data module, the main window and the splash created
// in their order, the splash for a second, then the start-up service action and the message loop.
// Dialogs that nothing shows at start are made when first shown.

#include "core/dmmodule.h"
#include "core/ui/framestyle.h"
#include "core/ui/tfrmmain.h"
#include "core/ui/tfrmsplash.h"
#include "platform/messages.h"
#include "platform/singleinstance.h"
#include "platform/ui/widgetmessages.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <future>
#include <system_error>

using namespace Qt::StringLiterals;
using namespace vellumix;

namespace {

// A sink that answers every question with the answer that changes nothing, without a window.
class SilentMessages final : public MessageSink
{
public:
    Answer show(const QString &, const QString &, Icon, Buttons buttons) override
    {
        return safeAnswer(buttons);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The style is set before any window exists, so no widget is polished twice.
    QApplication::setStyle(new FrameStyle);
    // The names place the user's data folder (used when the program folder is not writable).
    QCoreApplication::setOrganizationName(u"Quorbeline"_s);
    QCoreApplication::setApplicationName(u"Vellumix"_s);
    QCoreApplication::setApplicationVersion(TfrmSplash::versionString());

    // A second copy ends here, before any window or catalog is touched, passing nothing on.
    const SingleInstance instance(SingleInstance::programLockName());
    if (!instance.isFirst())
        return 0;

    // The splash's picture is painted on a thread of its own while the data module and the main
    // window are made: it touches neither, and it is ready, the same picture, when the splash is.
    // The window icon is made from it there too (scaling waits on Qt's painting threads), and both
    // are kept in the user's cache folder, so a later start only reads them.
    std::future<TfrmSplash::Pictures> pictures;
    try {
        pictures = std::async(std::launch::async, [] {
            return TfrmSplash::keptPictures(TfrmSplash::pictureSize(), TfrmSplash::pictureFolder());
        });
    } catch (const std::system_error &) {
        // No thread to be had: the splash paints its picture itself.
    }

    // The start-up benchmark measures the program's own work: no splash pause, no modal question,
    // and the program ends right after the start-up service action.
    const bool benchStartup = qEnvironmentVariableIntValue("VELLUMIX_BENCH_STARTUP") == 1;

    WidgetMessageSink widgetMessages;
    SilentMessages silentMessages;
    setMessages(benchStartup ? static_cast<MessageSink *>(&silentMessages) : &widgetMessages);

    TdmModule dmModule(TdmModule::runningProgram());
    TfrmMain frmMain(dmModule);
    // One argument is a catalog archive to load; two or more are ignored.
    frmMain.setCommandLineArguments(app.arguments().mid(1));
    TfrmSplash::Pictures painted = pictures.valid() ? pictures.get() : TfrmSplash::Pictures{};
    TfrmSplash frmSplash(std::move(painted.picture));
    frmMain.setSplash(&frmSplash);
    QApplication::setWindowIcon(painted.icon.isNull() ? frmSplash.programIcon()
                                                      : QIcon(QPixmap::fromImage(std::move(painted.icon))));

    frmSplash.show();
    QCoreApplication::processEvents();
    if (!benchStartup) {
        QEventLoop pause;
        QTimer::singleShot(1000, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }

    // The settings dialog frmSetupModule and the password prompt frmLogin are made by the main
    // window and its catalog session the first time they are shown: neither shows at start.

    frmMain.show();
    frmSplash.close();
    widgetMessages.setParent(&frmMain);
    frmMain.action(u"actionServicesInit"_s)->trigger();

    if (benchStartup) {
        QCoreApplication::processEvents();
        frmMain.close();
        return 0;
    }
    const int code = app.exec();
    setMessages(nullptr);
    return code;
}
