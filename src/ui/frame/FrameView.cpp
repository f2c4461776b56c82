/*
 * Supplies the default behaviour of a pane and the popup menus that run commands. The base hooks
 * answer false, meaning not handled, so that in a context menu each command goes to the pane first
 * and to the document only when the pane declines. ExecCommandMenu builds a QMenu from the
 * program's own menu description and shows it, with the state and the action of each entry
 * supplied by two callbacks.
 */
#include "ui/frame/FrameView.h"

#include "app/commands/Menu.h"
#include "platform/qt/QtBridge.h"

#include <QMenu>
#include <memory>

CFrameView::CFrameView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(0, 0);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

CFrameView::~CFrameView() = default;

bool CFrameView::OnCmdMsg(unsigned)
{
    return false;
}

bool CFrameView::OnUpdateCmdUI(unsigned, DocCommandState&) const
{
    return false;
}

bool CFrameView::GetPaneText(unsigned, std::wstring*) const
{
    return false;
}

bool CFrameView::GetPaneImage(unsigned, QImage*) const
{
    return false;
}

void CFrameView::PopUpContextMenu(const Menu& menu, QPoint global, CAppDoc& document)
{
    // A handler set here replaces the popup altogether, and then neither the pane nor the document
    // is asked from this method.
    if (showContextMenu) {
        showContextMenu(menu, global);
        return;
    }
    ExecCommandMenu(
        this, menu, global,
        [this, &document](unsigned id, DocCommandState& state) {
            return OnUpdateCmdUI(id, state) || document.UpdateCommandState(id, state);
        },
        [this, &document](unsigned id) {
            if (!OnCmdMsg(id))
                document.OnCommand(id);
        });
}

namespace {

void AddMenuItems(QMenu* target, const Menu& menu,
                  const std::function<bool(unsigned id, DocCommandState& state)>& update,
                  const std::function<void(unsigned id)>& run)
{
    for (int i = 0; i < menu.GetItemCount(); ++i) {
        const MenuItem& item = menu.GetItem(i);
        if (item.submenu) {
            // Submenus recurse with the same callbacks, so their commands are treated like those
            // at the top.
            AddMenuItems(target->addMenu(ToQString(item.text)), *item.submenu, update, run);
        } else if (item.id == kMenuSeparatorId) {
            target->addSeparator();
        } else {
            const unsigned id = item.id;
            QAction* action = target->addAction(ToQString(item.text));
            DocCommandState state;
            // Asked once, while the menu is built, so the state does not follow changes made while
            // it is open. A command nobody handles is shown disabled, whatever its state says.
            const bool handled = update(id, state);
            action->setEnabled(handled && state.enabled);
            // Only a checked entry is made checkable; an unchecked one looks like a plain command.
            if (handled && state.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // run and id are captured by value, so the connection does not depend on this call's
            // arguments.
            QObject::connect(action, &QAction::triggered, target, [run, id] { run(id); });
        }
    }
}

} // namespace

void ExecCommandMenu(QWidget* parent, const Menu& menu, QPoint global,
                     const std::function<bool(unsigned id, DocCommandState& state)>& update,
                     const std::function<void(unsigned id)>& run)
{
    auto popup = std::make_unique<QMenu>(parent);
    AddMenuItems(popup.get(), menu, update, run);
    // Blocks until the menu closes. A chosen command runs through its action's signal before this
    // returns, while the popup still exists.
    popup->exec(global);
}
