// The reference for the start-up benchmark: the least a Qt program does to show a main window —
// create the application, show an empty QMainWindow with a menu bar, let it be drawn, close it.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Файл"));
    window.resize(1180, 760);
    window.show();
    QCoreApplication::processEvents();
    window.close();
    return 0;
}
