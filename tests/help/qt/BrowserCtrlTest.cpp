/*
 * Runs the page view inside a small recorder that plays its parent: it stores the code and address
 * of each notification and answers the navigation requests. The tests go through the start-up
 * state, links, scrolling and history keys, and picture loading. The view refuses pages until the
 * event loop has run once, so the tests call processEvents() first and, where they compare
 * notifications, clear the recorded list before the part they check.
 */
#include "help/qt/BrowserCtrl.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QScrollBar>
#include <QTest>
#include <vector>

namespace {

// The page view with a parent that records its notifications and answers
// BeforeNavigate with a fixed answer.
struct Recorder {
    CBrowserCtrl browser;
    std::vector<std::pair<int, QString>> seen;
    // Nonzero cancels a navigation and 0 lets it pass, so by default a clicked link ends with its
    // BeforeNavigate request.
    int answer = 1;

    Recorder()
    {
        // The answer goes back through the pointer, so this handler has to run before the emitting
        // call returns. A plain lambda connection does that, as it is called directly.
        QObject::connect(&browser, &CBrowserCtrl::notify, [this](BrowserNotify* info) {
            seen.emplace_back(info->code, info->address);
            if (info->code == BrowserNotify::BeforeNavigate)
                info->result = answer;
        });
    }
};

} // namespace

TEST(BrowserCtrl, TakesPagesOnlyOnceReady)
{
    Recorder r;
    EXPECT_EQ(r.browser.GetState(), CBrowserCtrl::Starting);
    // Refused calls must leave nothing behind: the text stays empty, and the single notification
    // counted further down proves that Navigate() did not announce a request either.
    EXPECT_FALSE(r.browser.ShowHtml("<p>early</p>"));
    EXPECT_FALSE(r.browser.Navigate(QStringLiteral("about:HELP_X")));
    EXPECT_TRUE(r.browser.toPlainText().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(r.browser.GetState(), CBrowserCtrl::Ready);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].first, BrowserNotify::Ready);
    EXPECT_TRUE(r.browser.ShowHtml("<p>now</p>"));
    EXPECT_EQ(r.browser.toPlainText(), QStringLiteral("now"));
    // A null page is accepted and empties the view; it is not treated as a failure.
    EXPECT_TRUE(r.browser.ShowHtml(nullptr));
    EXPECT_TRUE(r.browser.toPlainText().isEmpty());
}

TEST(BrowserCtrl, LinksBecomeNavigationRequests)
{
    Recorder r;
    QCoreApplication::processEvents();
    r.seen.clear();
    // Emitting the signal stands in for a mouse click, so no page with these links has to be laid
    // out. The three cover a bare anchor, a topic name without a scheme and a complete address;
    // the first two gain "about:blank" and "about:" in front, the third stays as it is.
    for (const char* link : {"#gpx", "help_tutorial#tips", "https://example.org/x"})
        emit r.browser.anchorClicked(QUrl(QString::fromLatin1(link)));
    const std::vector<std::pair<int, QString>> cancelled = {
        {BrowserNotify::BeforeNavigate, QStringLiteral("about:blank#gpx")},
        {BrowserNotify::BeforeNavigate, QStringLiteral("about:help_tutorial#tips")},
        {BrowserNotify::BeforeNavigate, QStringLiteral("https://example.org/x")},
    };
    EXPECT_EQ(r.seen, cancelled);
    // A navigation the parent lets pass ends with DocumentComplete, ready again.
    r.seen.clear();
    r.answer = 0;
    EXPECT_TRUE(r.browser.Navigate(QStringLiteral("about:HELP_X")));
    const std::vector<std::pair<int, QString>> passed = {
        {BrowserNotify::BeforeNavigate, QStringLiteral("about:HELP_X")},
        {BrowserNotify::DocumentComplete, QStringLiteral("about:HELP_X")},
    };
    EXPECT_EQ(r.seen, passed);
    EXPECT_EQ(r.browser.GetState(), CBrowserCtrl::Ready);
}

TEST(BrowserCtrl, AnchorsAndHistoryKeys)
{
    Recorder r;
    // The view is kept far lower than the hundred paragraphs below, so that the scroll bar has a
    // range and a jump to the last heading shows as a value above 0.
    r.browser.resize(300, 200);
    r.browser.show();
    QCoreApplication::processEvents();
    QString page = QStringLiteral("<h1 id=\"Top\">Top</h1>");
    for (int i = 0; i < 100; ++i)
        page += QStringLiteral("<p>line %1</p>").arg(i);
    page += QStringLiteral("<h2 id=\"Waypoints-pane\">Waypoints</h2><p>end</p>");
    const QByteArray bytes = page.toUtf8();

    // An anchor that names nothing leaves the page at its top.
    ASSERT_TRUE(r.browser.ShowHtml(bytes.constData(), QStringLiteral("nothing")));
    EXPECT_EQ(r.browser.verticalScrollBar()->value(), 0);
    EXPECT_FALSE(r.browser.ScrollToAnchor(QString()));
    // Links write anchors in small letters; the heading's id keeps its capitals.
    EXPECT_TRUE(r.browser.ScrollToAnchor(QStringLiteral("waypoints-pane")));
    EXPECT_GT(r.browser.verticalScrollBar()->value(), 0);

    r.seen.clear();
    QTest::keyClick(&r.browser, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(&r.browser, Qt::Key_Right, Qt::AltModifier);
    // The last argument marks the key press as an auto-repeat, which keyClick() cannot do. Holding
    // Alt+Left down must not race through the history, so this event adds no code to the list.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier, QString(), true);
    QCoreApplication::sendEvent(&r.browser, &repeat);
    // Mouse events of a scroll area arrive at its viewport, so the click goes there and not to the
    // view itself.
    QTest::mouseClick(r.browser.viewport(), Qt::BackButton);
    QTest::mouseClick(r.browser.viewport(), Qt::ForwardButton);
    std::vector<int> codes;
    for (const auto& [code, address] : r.seen)
        codes.push_back(code);
    // Two keys and two mouse buttons give four codes; a fifth would come from the repeated key.
    EXPECT_EQ(codes, std::vector<int>({BrowserNotify::GoBack, BrowserNotify::GoForward, BrowserNotify::GoBack,
                                       BrowserNotify::GoForward}));
    EXPECT_FALSE(r.browser.acceptDrops());
}

TEST(BrowserCtrl, PicturesComeOnlyFromDataAddresses)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = folder.filePath(QStringLiteral("dot.png"));
    // The file really exists and holds the same picture as the data address, so an empty result
    // for it means that the view declined to load it, not that there was nothing to load.
    ASSERT_TRUE(picture.save(file));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const QString data = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    const QString fileUrl = QUrl::fromLocalFile(file).toString();

    Recorder r;
    r.browser.show();
    QCoreApplication::processEvents();
    const QByteArray page =
        QStringLiteral("<p><img src=\"%1\"><img src=\"%2\"></p>").arg(data, fileUrl).toUtf8();
    ASSERT_TRUE(r.browser.ShowHtml(page.constData()));
    QTextDocument* document = r.browser.document();
    // The picture as the page got it (bytes, or a picture once decoded).
    const auto size = [document](const QString& url) {
        const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(url));
        if (resource.metaType() == QMetaType::fromType<QPixmap>())
            return resource.value<QPixmap>().size();
        QImage image;
        // Empty bytes fail to load and leave a null image, whose size is empty. That is how a
        // refused address shows up in the checks below.
        image.loadFromData(resource.toByteArray());
        return image.size();
    };
    EXPECT_EQ(size(data), QSize(4, 4));
    EXPECT_TRUE(size(fileUrl).isEmpty());
    EXPECT_TRUE(size(QStringLiteral("dot.png")).isEmpty());
}
