// Converts a help topic (or a Markdown file) to a page and shows it in the
// help window's page view, offscreen.
//
//   help_page TOPIC|FILE.md [--window]
//
// Prints "convert: X ms, show: Y ms". With --window it then opens the help
// window through the help system, as F1 does, and prints "open: X ms" (from
// the request to the window showing the page) and "change: Y ms" (the median
// of ten later changes between the page and the home topic).
#include "help/core/IHelpContentProvider.h"
#include "help/core/MarkdownConverter.h"
#include "help/qt/BrowserCtrl.h"
#include "help/qt/DlgHelp.h"
#include "help/qt/HelpSystem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QString>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Runs the event loop until the window shows the address.
void WaitForPage(CHelpSystem& help, const std::wstring& address)
{
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        CDlgHelp* window = help.GetWindow();
        if (window != nullptr && window->isVisible() && window->GetHistory().Current() == address)
            return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--window")) {
        std::fputs("usage: help_page TOPIC|FILE.md [--window]\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString name = QString::fromLocal8Bit(argv[1]);
    std::wstring topic = name.toStdWString();
    std::string markdown;
    const bool isFile = name.endsWith(QLatin1String(".md"), Qt::CaseInsensitive);
    if (isFile) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        const QByteArray bytes = file.readAll();
        markdown.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        topic = L"HELP_BENCH_PAGE";
    } else if (!CHelpSystem::LoadResource(markdown, topic, 0)) {
        std::fprintf(stderr, "no topic %s\n", argv[1]);
        return 1;
    }

    MarkdownConverter converter;
    std::string text;
    if (CHelpSystem::LoadResource(text, {}, IHelpContentProvider::kPageTemplateId))
        converter.SetTemplate(text.size() > 3 ? text.substr(3) : text);
    if (CHelpSystem::LoadResource(text, {}, IHelpContentProvider::kStyleSheetId))
        converter.SetStyleSheet(text);

    Clock::time_point start = Clock::now();
    std::string page;
    if (!converter.ConvertToHtml(page, markdown)) {
        std::fputs("conversion failed\n", stderr);
        return 1;
    }
    const double convertMs = Ms(start);

    CBrowserCtrl browser;
    browser.resize(1000, 800);
    browser.show();
    while (browser.GetState() != CBrowserCtrl::Ready)
        QCoreApplication::processEvents();
    start = Clock::now();
    browser.ShowHtml(page.c_str());
    browser.document()->documentLayout()->documentSize();
    browser.viewport()->repaint();
    const double showMs = Ms(start);
    std::printf("convert: %.1f ms, show: %.1f ms\n", convertMs, showMs);
    browser.hide();

    if (argc == 3) {
        CHelpSystem help;
        if (isFile)
            help.SetContent(topic, QString::fromUtf8(markdown.c_str()).toStdWString());
        const std::wstring address = L"about:" + topic;
        start = Clock::now();
        help.ShowTopic(topic);
        WaitForPage(help, address);
        const double openMs = Ms(start);

        std::vector<double> changes;
        for (int i = 0; i < 10; ++i) {
            const std::wstring next = i % 2 == 0 ? std::wstring(CHelpSystem::HomeTopic) : topic;
            start = Clock::now();
            help.ShowTopic(next);
            WaitForPage(help, L"about:" + next);
            changes.push_back(Ms(start));
        }
        std::sort(changes.begin(), changes.end());
        std::printf("open: %.1f ms, change: %.1f ms\n", openMs, (changes[4] + changes[5]) / 2);
    }
    return 0;
}
