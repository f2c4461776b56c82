// A plain Qt Widgets window, the floor of ui_timing.sh's start: a main window
// laid out as the program's (menu bar, tool bar, status bar, a tree and a
// table above a pane that fills its background) with none of the program's
// own code. ui_timing.sh starts it, resizes it and probes it the way it does
// the program, so that what Qt, the X server and the machine take for the
// first picture at a new window size is measured apart from the program's
// work.
//
//   plain_window
//
// Its window is titled "Plain window". It writes the same logs as the
// program when asked: KV_INPUT_ECHO (every key its window thread takes) and
// KV_SLICE_LOG (every wait of its window thread of 16 ms or more).

#include "app/shell/InputEchoLog.h"
#include "app/shell/WindowSliceLog.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InputEchoLog::InstallIfAsked();
    WindowSliceLog::InstallIfAsked();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Plain window"));
    for (const char* title : {"&File", "&Edit", "&View", "&Options", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("Entry"));
    }
    QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
    for (int i = 0; i < 12; ++i)
        tools->addAction(QStringLiteral("T%1").arg(i));
    window.statusBar()->showMessage(QStringLiteral("Ready"));

    auto* outer = new QSplitter(Qt::Vertical);
    auto* inner = new QSplitter(Qt::Horizontal, outer);
    auto* tree = new QTreeWidget(inner);
    tree->setHeaderLabel(QStringLiteral("Project"));
    for (int i = 0; i < 40; ++i)
        new QTreeWidgetItem(tree, QStringList{QStringLiteral("Item %1").arg(i)});
    auto* table = new QTableWidget(1000, 8, inner);
    for (int row = 0; row < 60; ++row) {
        for (int column = 0; column < 8; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::number(row * 8 + column)));
    }
    auto* pane = new QWidget(outer);
    pane->setAutoFillBackground(true);
    outer->setStretchFactor(1, 2);
    window.setCentralWidget(outer);
    window.show();
    return QApplication::exec();
}
