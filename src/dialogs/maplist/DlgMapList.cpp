/*
 * Offers the saved map configurations in a popup and hands the chosen one to the controller.
 * ShowAt fills the list, fits the window to the screen and shows it. The list rows and m_configs
 * run in parallel, with an empty entry last for the preferences row. A row change counts as a
 * choice unless the event filter has just marked it as coming from the keyboard; Enter and item
 * activation choose directly. All these ways meet in Choose, which acts once and then closes the
 * window.
 */
#include "dialogs/maplist/DlgMapList.h"

#include "app/settings/GarminMapConfigList.h"
#include "app/settings/MapListController.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

CDlgMapList::CDlgMapList(QWidget* parent, IMapListController& controller, std::function<void()> onClosed)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_parent(parent), m_controller(controller),
      m_onClosed(std::move(onClosed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the toolbar button while the list is open only closes it.
    setAttribute(Qt::WA_NoMouseReplay);
    setWindowTitle(QString::fromLatin1(Caption));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    m_list = new QListWidget(this);
    m_list->setAccessibleName(QString::fromLatin1(Caption));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->installEventFilter(this);
    m_label = new QLabel(QString::fromLatin1(Caption), this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_label);
    // Fill selects a row before the window is shown, and the visibility test keeps that from
    // counting as a choice.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int) {
        // A move by keyboard only selects; one by the mouse chooses.
        if (m_keyboard)
            m_keyboard = false;
        else if (isVisible())
            Choose();
    });
    // Activating the row that is already current changes no row, so it needs this second way in.
    // Should both signals come, m_chosen stops the second.
    connect(m_list, &QListWidget::itemActivated, this, [this] { Choose(); });
}

CDlgMapList::~CDlgMapList()
{
    // Called from the destructor, so the owner is told however the window goes away, also when its
    // parent deletes it.
    if (m_onClosed)
        m_onClosed();
}

void CDlgMapList::Fill()
{
    // Each item is added to the list and to m_configs together to keep the indexes equal. Nothing
    // is cleared first, so a second ShowAt on the same window would repeat the rows.
    for (const TitledGarminMapConfig& saved : ParseGarminMapConfigs(m_controller.GetRecentMapConfigs())) {
        m_list->addItem(ToQString(saved.first));
        m_configs.emplace_back(saved.second);
    }
    m_list->addItem(QStringLiteral("<Preferences...>"));
    m_configs.emplace_back(std::nullopt);
    // The preferences row is the fallback when the controller has no current configuration or it
    // matches no saved one. With three saved entries that is row 3.
    int selected = m_list->count() - 1;
    GarminMapConfig current;
    if (m_controller.GetMapConfig(&current)) {
        // The bound leaves out the last entry, which is empty and must not be dereferenced. Among
        // equal configurations the first is selected.
        for (std::size_t i = 0; i + 1 < m_configs.size(); ++i) {
            if (*m_configs[i] == current) {
                selected = static_cast<int>(i);
                break;
            }
        }
    }
    m_list->setCurrentRow(selected);
    m_list->scrollToItem(m_list->item(selected), QAbstractItemView::PositionAtTop);
}

bool CDlgMapList::ShowAt(int x, int y)
{
    Fill();
    // A horizontal dialog unit is a quarter of the average character width, a vertical one an
    // eighth of the font height. With a width of 6 and a height of 16 the window is 96 * 6 / 4 + 8
    // = 152 by 97 * 16 / 8 = 194 pixels.
    const QFontMetrics metrics(font());
    // The designed size: 96 x 97 dialog units.
    QSize size(96 * metrics.averageCharWidth() / 4 + 8, 97 * metrics.height() / 8);
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // A point outside all screens uses the primary one. With no screen at all the area is the
    // window's own rectangle, so nothing below moves it.
    QRect area = screen != nullptr ? screen->availableGeometry() : QRect(x, y, size.width(), size.height());
    // Bounded before it is moved, so that the window can fit inside on both sides.
    size = size.boundedTo(area.size());
    QRect placed(QPoint(x, y), size);
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    else if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    else if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    setGeometry(placed);
    show();
    m_list->setFocus(Qt::PopupFocusReason);
    return true;
}

bool CDlgMapList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        // Set before the list handles the key, so that the row change it causes is taken as a move
        // and not as a choice.
        m_keyboard = true;
    }
    return QWidget::eventFilter(watched, event);
}

void CDlgMapList::keyPressEvent(QKeyEvent* event)
{
    // Handles Escape when the key reaches the window itself and not the list.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void CDlgMapList::Choose()
{
    const int row = m_list->currentRow();
    if (m_chosen || row < 0 || row >= static_cast<int>(m_configs.size()))
        return;
    // Set before hiding and repainting, so that a further signal cannot apply a second
    // configuration.
    m_chosen = true;
    // The controller gets a pointer to this local copy, which is valid during the call alone. The
    // preferences row gives a null pointer.
    const std::optional<GarminMapConfig> config = m_configs[static_cast<std::size_t>(row)];
    hide();
    if (m_parent != nullptr)
        m_parent->repaint();
    m_controller.ApplyMapConfig(config ? &*config : nullptr);
    close();
}
