/*
 * Runs a dialog whose pages sit in a stacked widget and are chosen through a tree built from their
 * titles. Pages and options are collected until the first show, when setVisible has OnInitDialog
 * build the frame, tree and buttons. A selection in the tree goes through OnTreeSelected to
 * SetActivePage, which asks the current page to let go before the next is shown; a call from code
 * moves the tree's selection in turn. m_selectionGuard keeps these two directions from setting
 * each other off. The stack's blank widget means that no page is shown, while m_activeIndex still
 * names the last one.
 */
#include "prefs/sheet/TreePropSheet.h"

#include "controls/core/HelpRequest.h"
#include "platform/qt/QtBridge.h"
#include "prefs/sheet/PrefPage.h"
#include "prefs/sheet/PropPageFrameDefault.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace TreePropSheet {

namespace {

// Holds the page's index in m_pages, or GroupItem for an item that no page owns.
constexpr int PageRole = Qt::UserRole;

int ItemData(const QTreeWidgetItem* item) { return item->data(0, PageRole).toInt(); }

// child() and topLevelItem() return null past the end, so the last sibling needs no check.
QTreeWidgetItem* NextSibling(const QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* parent = item->parent()) {
        const int index = parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
        return parent->child(index + 1);
    }
    QTreeWidget* tree = item->treeWidget();
    return tree->topLevelItem(tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1);
}

QTreeWidgetItem* PreviousSibling(const QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* parent = item->parent()) {
        const int index = parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
        return index > 0 ? parent->child(index - 1) : nullptr;
    }
    QTreeWidget* tree = item->treeWidget();
    const int index = tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    return index > 0 ? tree->topLevelItem(index - 1) : nullptr;
}

// Follows the last child down to a leaf. An item without children is returned as it is, and null
// stays null.
QTreeWidgetItem* LastDescendant(QTreeWidgetItem* item)
{
    while (item != nullptr && item->childCount() > 0)
        item = item->child(item->childCount() - 1);
    return item;
}

// Undoes the escapes of a segment: "\::" is "::" and "\\" is "\".
std::wstring Unescape(const std::wstring& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The pair is tested before "\::", so in "\\::" the first two characters become one
        // backslash and the colons are copied unchanged.
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'\\') {
            out += L'\\';
            ++i;
        } else if (text[i] == L'\\' && text.compare(i + 1, 2, L"::") == 0) {
            out += L"::";
            i += 2;
        } else {
            // A backslash before anything else, or at the very end, is kept.
            out += text[i];
        }
    }
    return out;
}

} // namespace

CTreePropSheet::CTreePropSheet(const std::wstring& caption, QWidget* parent, int startPage)
    : QDialog(parent), m_caption(caption), m_startPage(startPage)
{
    setWindowTitle(ToQString(caption));
    setObjectName(QStringLiteral("TreePropSheet"));
    // The stack is made here because AddPage fills it before the window exists. The blank widget
    // is added first and so is current until a page is shown.
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("Pages"));
    m_blank = new QWidget(m_stack);
    m_stack->addWidget(m_blank);
    m_stack->hide();
}

CTreePropSheet::~CTreePropSheet()
{
    qApp->removeEventFilter(this);
    // Once SetPageArea has made the stack a child of the frame, this deletes the stack and its
    // pages too. If the sheet was never shown the pointer is null, and the stack goes as a child
    // of the sheet.
    delete m_frameWindow;
    m_frame = nullptr;
}

bool CTreePropSheet::SetTreeOptions(bool treeMode, bool pageCaptions, bool treeImages)
{
    if (m_windowCreated)
        return false;
    m_treeMode = treeMode;
    if (treeMode) {
        m_pageCaptions = pageCaptions;
        m_treeImages = treeImages;
    }
    return true;
}

bool CTreePropSheet::SetTreeColumnWidth(int width)
{
    if (m_windowCreated)
        return false;
    m_treeWidth = width;
    return true;
}

void CTreePropSheet::AddPage(CPrefPage* page)
{
    m_pages.push_back(page);
    m_stack->addWidget(page);
    // Rebuilding clears the tree and its selection, so the active page's item is selected again
    // afterwards.
    if (m_windowCreated && m_tree != nullptr) {
        RebuildTree();
        SyncTreeToActivePage();
    }
}

CPrefPage* CTreePropSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

// A title that ends in "::" leaves nothing behind the separator, so it gives the same single
// segment as the title without it.
std::wstring CTreePropSheet::TakeFirstTitleSegment(std::wstring& title)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t separator = title.find(L"::", from);
        if (separator == std::wstring::npos) {
            std::wstring segment = Unescape(title);
            title.clear();
            return segment;
        }
        std::size_t backslashes = 0;
        while (backslashes < separator && title[separator - backslashes - 1] == L'\\')
            ++backslashes;
        // An odd count means the last backslash escapes the separator: "a\::b" is searched further
        // and comes back whole as "a::b". In "a\\::b" the two backslashes are an escaped one, so
        // the title splits into "a\" and "b".
        if (backslashes % 2 == 1) {
            from = separator + 1;
            continue;
        }
        std::wstring segment = Unescape(title.substr(0, separator));
        title.erase(0, separator + 2);
        return segment;
    }
}

void CTreePropSheet::setVisible(bool visible)
{
    // Building at the first show rather than in the constructor lets options and pages be set
    // beforehand, and lets the virtual NewTreeControl and NewPageFrame reach a derived class.
    if (visible && !m_windowCreated)
        OnInitDialog();
    // Ctrl+Tab and F1 reach the sheet from any of its controls while it shows.
    if (visible)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    QDialog::setVisible(visible);
}

QTreeWidget* CTreePropSheet::NewTreeControl() { return new QTreeWidget; }

CPropPageFrameDefault* CTreePropSheet::NewPageFrame() { return new CPropPageFrameDefault; }

// Replaces only the first "%s", by plain text substitution, so percent signs in the item's text do
// no harm. A format without "%s" is returned unchanged.
std::wstring CTreePropSheet::FormatGroupNotice(const std::wstring& format, const std::wstring& itemText) const
{
    std::wstring notice = format;
    const std::size_t at = notice.find(L"%s");
    if (at != std::wstring::npos)
        notice.replace(at, 2, itemText);
    return notice;
}

void CTreePropSheet::OnInitDialog()
{
    // Set before anything is built: RebuildTree does nothing while it is false, and from here on
    // the option setters refuse changes.
    m_windowCreated = true;
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);

    m_frameWindow = NewPageFrame();
    m_frame = m_frameWindow;
    m_frameWindow->CreateFrameWindow(QRect(), this);
    m_captionFont = font();
    // A font sized in pixels reports a point size of -1, so it is scaled by its pixel size. 9
    // points become 13.5, and 12 pixels become 18.
    if (m_captionFont.pointSizeF() > 0)
        m_captionFont.setPointSizeF(m_captionFont.pointSizeF() * 150 / 100);
    else
        m_captionFont.setPixelSize(m_captionFont.pixelSize() * 150 / 100);
    m_captionFont.setBold(true);
    // The frame keeps this pointer, which is why the font is a member and not a local.
    m_frame->SetTitleFont(&m_captionFont);
    // The 8 extra pixels leave about 4 above and below the centred text.
    m_frame->SetTitleHeight(QFontMetrics(m_captionFont).height() + 8);
    m_frame->EnableTitle(m_treeMode && m_pageCaptions);
    m_stack->show();
    m_frameWindow->SetPageArea(m_stack);
    m_frameWindow->setMinimumSize(600, 600);

    if (m_treeMode) {
        m_tree = NewTreeControl();
        m_tree->setParent(this);
        m_tree->setObjectName(QStringLiteral("PageTree"));
        m_tree->setAccessibleName(QStringLiteral("Pages"));
        m_tree->setHeaderHidden(true);
        m_tree->setRootIsDecorated(true);
        m_tree->setColumnCount(1);
        // The default column of 150 gives a tree 145 pixels wide; very small or negative widths
        // end at 20.
        m_tree->setFixedWidth(qMax(20, m_treeWidth - 5));
        m_tree->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(m_tree);
        connect(m_tree, &QTreeWidget::currentItemChanged, this, &CTreePropSheet::OnTreeSelected);
    }
    row->addWidget(m_frameWindow, 1);

    m_buttons = new QDialogButtonBox(this);
    m_ok = m_buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    m_help = m_buttons->addButton(QDialogButtonBox::Help);
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_help->setAccessibleName(QStringLiteral("Help"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CTreePropSheet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CTreePropSheet::reject);
    connect(m_help, &QPushButton::clicked, this, &CTreePropSheet::OnHelp);
    layout->addWidget(m_buttons);
    // This order holds until a page is built; LinkTabOrder then puts the page's controls between
    // the tree and OK.
    if (m_tree != nullptr) {
        QWidget::setTabOrder(m_tree, m_ok);
        QWidget::setTabOrder(m_ok, m_cancel);
        QWidget::setTabOrder(m_cancel, m_help);
    }
    int start = m_startPage;
    // A start index out of range falls back to the first page. With no pages, GetPage returns null
    // below and the blank widget stays.
    if (start < 0 || start >= GetPageCount())
        start = 0;
    if (m_tree != nullptr)
        RebuildTree();
    if (CPrefPage* page = GetPage(start)) {
        ShowPageWidget(page);
        m_activeIndex = start;
        SyncTreeToActivePage();
    }
    // The first selection was made under the guard, so OnTreeSelected did not set the caption.
    RefreshFrame();
    if (m_tree != nullptr)
        m_tree->setFocus(Qt::OtherFocusReason);
}

// Walks the title one segment at a time, reusing a sibling with the same text and creating what is
// missing. "A::B" and "A::C" therefore share one item "A". Returns the item of the last segment.
QTreeWidgetItem* CTreePropSheet::EnsureTreePath(std::wstring title, QTreeWidgetItem* parent)
{
    for (;;) {
        const std::wstring segment = TakeFirstTitleSegment(title);
        const QString text = ToQString(segment);
        QTreeWidgetItem* found = nullptr;
        const int count = parent != nullptr ? parent->childCount() : m_tree->topLevelItemCount();
        for (int i = 0; i < count && found == nullptr; ++i) {
            QTreeWidgetItem* child = parent != nullptr ? parent->child(i) : m_tree->topLevelItem(i);
            if (child->text(0) == text)
                found = child;
        }
        if (found == nullptr) {
            found = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            found->setText(0, text);
            // Each new item starts as a group; RebuildTree then writes the page's index into the
            // last item of the path. An "A" first made for "A::B" becomes a page item when a page
            // titled "A" follows.
            found->setData(0, PageRole, GroupItem);
            if (parent != nullptr)
                parent->setExpanded(true);
        }
        if (title.empty())
            return found;
        parent = found;
    }
}

void CTreePropSheet::RebuildTree()
{
    if (!m_windowCreated || m_tree == nullptr)
        return;
    // Clearing and filling the tree can change its current item, which must not switch pages. The
    // old guard value is put back at the end, so a call from inside a guarded section does not
    // lift it early.
    const bool guard = m_selectionGuard;
    m_selectionGuard = true;
    m_tree->clear();
    for (int i = 0; i < GetPageCount(); ++i) {
        QTreeWidgetItem* item = EnsureTreePath(m_pages[static_cast<std::size_t>(i)]->GetTitle(), nullptr);
        // Pages with equal titles share one item, which then holds the later index.
        item->setData(0, PageRole, i);
    }
    // Groups made before their children were added expand now.
    QTreeWidgetItemIterator it(m_tree);
    for (; *it != nullptr; ++it) {
        if ((*it)->childCount() > 0)
            (*it)->setExpanded(true);
    }
    m_selectionGuard = guard;
}

QTreeWidgetItem* CTreePropSheet::FindTreeItemOfPage(int index, QTreeWidgetItem* first) const
{
    if (m_tree == nullptr || index < 0 || index >= GetPageCount())
        return nullptr;
    for (QTreeWidgetItem* item = first != nullptr ? first : m_tree->topLevelItem(0); item != nullptr;
         item = NextSibling(item)) {
        if (ItemData(item) == index)
            return item;
        if (item->childCount() > 0) {
            // The recursion starts at the first child and moves on through its siblings, so it
            // covers just the items below this one.
            if (QTreeWidgetItem* found = FindTreeItemOfPage(index, item->child(0)))
                return found;
        }
    }
    return nullptr;
}

// Leaves the guard alone, unlike SyncTreeToActivePage: the change of item is meant to reach
// OnTreeSelected and switch the page.
void CTreePropSheet::SelectTreeItem(QTreeWidgetItem* item)
{
    if (item == nullptr || m_tree == nullptr)
        return;
    m_tree->setCurrentItem(item);
}

void CTreePropSheet::SyncTreeToActivePage()
{
    if (m_tree == nullptr)
        return;
    QTreeWidgetItem* item = FindTreeItemOfPage(m_activeIndex);
    // An active index of -1 finds no item, so the selection stays as it is.
    if (item == nullptr || m_tree->currentItem() == item)
        return;
    const bool guard = m_selectionGuard;
    m_selectionGuard = true;
    m_tree->setCurrentItem(item);
    m_selectionGuard = guard;
}

bool CTreePropSheet::IsPageShown() const
{
    // The index alone is not enough, because it keeps its value after ReleaseActivePage has
    // switched to the blank widget.
    return m_stack != nullptr && m_stack->currentWidget() != m_blank && GetPage(m_activeIndex) != nullptr;
}

void CTreePropSheet::ShowPageWidget(CPrefPage* page)
{
    const bool created = page->IsCreated();
    page->EnsureCreated();
    // Linked only on the first show, and after EnsureCreated, because the page's controls must
    // exist to be found.
    if (!created)
        LinkTabOrder(page);
    m_stack->setCurrentWidget(page);
}

void CTreePropSheet::LinkTabOrder(CPrefPage* page)
{
    // A page is built after the sheet's own controls: its controls follow the
    // tree in the tab order, so that Tab from the tree enters the page.
    if (m_tree == nullptr)
        return;
    // Collected first and linked afterwards, since setTabOrder rearranges the very chain the loop
    // walks.
    std::vector<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0)
            chain.push_back(w);
    }
    QWidget* previous = m_tree;
    for (QWidget* w : chain) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    // Joins the buttons to the page's last control: with fields X and Y the order is tree, X, Y,
    // OK, Cancel, Help. With no such controls the tree leads straight to OK.
    QWidget::setTabOrder(previous, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);
    QWidget::setTabOrder(m_cancel, m_help);
}

bool CTreePropSheet::SetActivePage(int index)
{
    CPrefPage* page = GetPage(index);
    if (page == nullptr)
        return false;
    // Before the window exists there is nothing to show, so the index is only remembered for
    // OnInitDialog.
    if (!m_windowCreated) {
        m_startPage = index;
        return true;
    }
    // The active page may have been hidden for a group item; in that case it is shown again.
    if (index == m_activeIndex && IsPageShown())
        return true;
    // Comes before any change, so a page that refuses leaves the stack, the index and the tree's
    // selection alone.
    if (!ReleaseActivePage())
        return false;
    ShowPageWidget(page);
    m_activeIndex = index;
    SyncTreeToActivePage();
    RefreshFrame();
    return true;
}

bool CTreePropSheet::ReleaseActivePage()
{
    if (!IsPageShown())
        return true;
    if (!GetPage(m_activeIndex)->OnKillActive())
        return false;
    // m_activeIndex is left as it was, so help and GetActiveIndex still refer to this page.
    m_stack->setCurrentWidget(m_blank);
    return true;
}

void CTreePropSheet::OnTreeSelected(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_selectionGuard || current == nullptr)
        return;
    // Putting the selection back below raises the same signal again; the guard makes that nested
    // call return at once.
    m_selectionGuard = true;
    const int data = ItemData(current);
    bool ok = false;
    if (data != GroupItem) {
        ok = SetActivePage(data);
    } else {
        ok = ReleaseActivePage();
    }
    if (!ok && previous != nullptr) {
        // The page refused to be left, so the tree goes back to the item it was on.
        m_tree->setCurrentItem(previous);
    } else {
        // The focus goes to the tree even when the step came from a control on the page now
        // hidden.
        m_tree->setFocus(Qt::OtherFocusReason);
    }
    m_selectionGuard = false;
    // Runs after a refused selection has been put back, so the caption names the item that is
    // really current.
    RefreshFrame();
}

void CTreePropSheet::RefreshFrame()
{
    if (m_frame == nullptr || m_tree == nullptr)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (item == nullptr)
        return;
    // The item's text is just the last segment of the title: "A::B" shows "B".
    const std::wstring text = FromQString(item->text(0));
    if (!IsPageShown())
        m_frame->SetNotice(FormatGroupNotice(m_noticeFormat, text));
    else
        m_frame->SetNotice({});
    if (m_frame->IsTitleShown())
        m_frame->SetTitle(text);
}

void CTreePropSheet::StepTreeForward()
{
    if (m_tree == nullptr) {
        // Without a tree the pages wrap by index: with 3 pages, 2 is followed by (2 + 1) % 3 = 0.
        if (GetPageCount() > 0)
            SetActivePage((m_activeIndex + 1) % GetPageCount());
        return;
    }
    QTreeWidgetItem* item = m_tree->currentItem();
    if (item == nullptr)
        return;
    // Visits a parent before its children. With A holding B and C, and D after A, the order is A,
    // B, C, D and then A again.
    QTreeWidgetItem* next = item->childCount() > 0 ? item->child(0) : NextSibling(item);
    // After a last child, climbs until an ancestor has a next sibling: from C through A to D.
    for (QTreeWidgetItem* up = item->parent(); next == nullptr && up != nullptr; up = up->parent())
        next = NextSibling(up);
    if (next == nullptr)
        next = m_tree->topLevelItem(0);
    SelectTreeItem(next);
}

void CTreePropSheet::StepTreeBackward()
{
    if (m_tree == nullptr) {
        if (GetPageCount() > 0)
            SetActivePage((m_activeIndex + GetPageCount() - 1) % GetPageCount());
        return;
    }
    QTreeWidgetItem* item = m_tree->currentItem();
    if (item == nullptr)
        return;
    // The exact reverse of StepTreeForward: D goes to C, the last item below A; B, a first child,
    // goes to its parent A; and A wraps to D.
    QTreeWidgetItem* previous = PreviousSibling(item);
    if (previous != nullptr)
        previous = LastDescendant(previous);
    else
        previous = item->parent();
    if (previous == nullptr && m_tree->topLevelItemCount() > 0)
        previous = LastDescendant(m_tree->topLevelItem(m_tree->topLevelItemCount() - 1));
    SelectTreeItem(previous);
}

void CTreePropSheet::accept()
{
    // The shown page is asked before any page gets OnOK, so a refusal keeps the dialog open with
    // nothing applied.
    if (IsPageShown() && !GetPage(m_activeIndex)->OnKillActive())
        return;
    for (CPrefPage* page : m_pages) {
        // Pages that were never built are skipped.
        if (page->IsCreated())
            page->OnOK();
    }
    QDialog::accept();
}

void CTreePropSheet::done(int result)
{
    // Accept and reject both end in done, so the application-wide filter is removed with either
    // result.
    qApp->removeEventFilter(this);
    QDialog::done(result);
}

void CTreePropSheet::OnHelp()
{
    // While a group item is selected this is still the last active page; the base id serves when
    // no page has been active yet.
    const CPrefPage* page = GetPage(m_activeIndex);
    RequestHelp(page != nullptr ? page->GetHelpContextId() : kHelpContextBase);
}

bool CTreePropSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The filter sits on the application and sees the keys of other windows too; only those of
        // this sheet's own widgets count.
        if (widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
            if (ctrl && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier, so
                // both are tested.
                if (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0)
                    StepTreeBackward();
                else
                    StepTreeForward();
                // Returning true ends the event here, so the focused control does not act on the
                // key as well.
                return true;
            }
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                OnHelp();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CTreePropSheet::keyPressEvent(QKeyEvent* event) { QDialog::keyPressEvent(event); }

} // namespace TreePropSheet
