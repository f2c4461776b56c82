#pragma once

#include "app/commands/MenuCommandCatalog.h"
#include "app/profile/Profile.h"
#include "prefs/sheet/PrefPage.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

// What the Keyboard Shortcuts and Mouse Gestures pages share: which inputs
// trigger which menu command. A check box turns them on; a command box with
// the command's inputs and its buttons; an overview of all inputs with its
// buttons (Load, Save, Default); loading and saving sets in files of their
// own; the settings fields the page reads and writes. The page edits a set
// of its own and writes it into the copy on OK.
class CPrefBindingsPage : public CPrefPage {
    Q_OBJECT

public:
    ~CPrefBindingsPage() override;

    void OnOK() override;

    QComboBox* GetCommands() const { return m_commands; }

    // The settings fields and the files of one kind of input.
    struct Kind {
        ByteString AppSettings::*set;    // empty: the built-in set
        bool AppSettings::*enabled;
        int AppSettings::*recentCommand; // the command shown last
        const wchar_t* fileFilter;
        unsigned loadTitleId;
        unsigned saveTitleId;
        const wchar_t* loadCaption; // of the messages
        const wchar_t* saveCaption;
        void (*makeDefault)(ByteString& bytes); // the built-in set
    };
    // The texts of the page and how its boxes are laid out.
    struct Look {
        QString enable;
        QString commandGroup;
        QString overviewGroup;
        QString listLabel;   // beside the command's inputs and the overview
        int listRows;        // rows the command's inputs and buttons span
        int commandStretch;  // of the command group in the page
        int overviewColumns; // columns the overview spans
    };
    using MakeList = std::function<QWidget*(QWidget* group)>;
    // A button's text and what it does.
    using Button = std::pair<QString, std::function<void()>>;

protected:
    CPrefBindingsPage(unsigned dialogId, const wchar_t* title, AppSettings& copy, Profile* profile, const Kind& kind);

    // Lays the page out: the check box, the command group (command box, the
    // list makeList makes, its buttons) and the overview group (the list
    // makeOverview makes, its buttons, then Load, Save and Default), in
    // that order, which is the order of the Tab key.
    void BuildControls(const Look& look, const MakeList& makeList, std::initializer_list<Button> commandButtons,
                       const MakeList& makeOverview, std::initializer_list<Button> overviewButtons);
    // Fills the command box, the command's inputs, the check box and the
    // overview from the settings.
    void OnInitDialog() override;

    // The command the command box shows; 0 when it shows none.
    int SelectedCommand() const;
    // Calls visit(command, title) once for each command of the box, in its
    // order; the title is the box's text followed by the menu path where the
    // two differ.
    void ForEachCommand(const std::function<void(int command, const std::wstring& title)>& visit) const;
    // Shows the command of an overview row in the command box.
    void ShowCommand(int command);
    // The file of a set to load (open) or to save; empty when cancelled.
    std::wstring PromptPath(bool open);
    void OnLoad();
    void OnSave();
    void OnDefault();

    // The command's inputs into their list.
    virtual void RefreshCommand() = 0;
    virtual void RebuildOverview() = 0;
    // Takes a stored set when it reads; false leaves the page's set as it was.
    virtual bool TakeSet(const ByteString& bytes) = 0;
    virtual void SaveSet(ByteString& bytes) = 0;
    // The set stored in the settings, or the built-in one for none.
    ByteString StoredSet(const AppSettings& settings) const;

    Profile* const m_profile;
    MenuCommandCatalog m_catalog;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_commands = nullptr;

private:
    // The buttons of a group in the order given, each connected to what it
    // does; Enter stays with the sheet's default button.
    std::vector<QPushButton*> MakeButtons(std::initializer_list<Button> buttons, QWidget* parent);

    const Kind m_kind;
};
