#pragma once

// A stand-in for the document's user interface and the dialogs of its
// features: it records what the document shows and answers boxes, prompts,
// progress windows and dialogs from a script. ProvideDialogs hands its
// dialogs to a document.

#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/docapi/DocDialogs.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/ItemDialogs.h"
#include "app/docapi/MapDialogs.h"
#include "app/docapi/PrefsDialogs.h"
#include "app/docapi/ToolDialogs.h"
#include "app/docapi/UpdateHint.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

struct ShownMessage {
    std::wstring text;
    std::wstring caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

struct PromptCall {
    bool open = false;
    unsigned titleId = 0;
    std::uint32_t flags = 0;
    std::wstring filter;
    int filterIndexIn = 0;
    std::wstring folderKey;
    std::uint32_t helpId = 0;
};

// The answer to one file prompt: a path (empty: cancelled) and the filter
// entry the user left chosen (-1: the one given in).
struct PromptAnswer {
    std::wstring path;
    int filterIndex = -1;
};

class FakeDocUi : public IDocUi, public IItemDialogs, public IToolDialogs, public IMapDialogs, public IPrefsDialogs {
public:
    // The document asks this stand-in for its dialogs.
    void ProvideDialogs(DocDialogs& dialogs)
    {
        dialogs.Provide<IItemDialogs>(this);
        dialogs.Provide<IToolDialogs>(this);
        dialogs.Provide<IMapDialogs>(this);
        dialogs.Provide<IPrefsDialogs>(this);
    }

    // Progress texts shown, and after how many pumps the user cancels (-1 never).
    std::vector<std::wstring> progressTexts;
    int cancelAfterPumps = -1;
    int cancelResets = 0;
    int geoCalculatorsShown = 0;
    int progressWindowsOpen = 0;
    int progressWindowsOpened = 0;

    std::vector<ShownMessage> messages;
    std::deque<MessageResult> answers; // default answer when empty: Ok / Yes
    // Called with each message while it is shown, as a box's own event loop
    // would let the windows be seen.
    std::function<void(const ShownMessage&)> whileShown;
    std::vector<PromptCall> prompts;
    std::deque<PromptAnswer> promptAnswers; // none left: cancelled
    std::vector<std::wstring> recentFiles;
    int waitCursors = 0;
    int maxWaitCursors = 0;
    int repaints = 0;
    int titleUpdates = 0;
    int shortcutApplications = 0;
    std::vector<bool> visualStyles;
    bool mapImportWindow = false;
    int mapImportWindowShown = 0;
    IDocClipboard* clipboard = nullptr; // none: copy and paste fail

    MessageResult ShowMessage(const std::wstring& text, const std::wstring& caption, MessageIcon icon,
                              MessageButtons buttons) override
    {
        messages.push_back({text, caption, icon, buttons});
        if (whileShown)
            whileShown(messages.back());
        if (!answers.empty()) {
            MessageResult answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageResult::Yes
                                                                                           : MessageResult::Ok;
    }

    std::wstring PromptForFileName(bool open, unsigned titleId, const wchar_t*, const wchar_t*, std::uint32_t flags,
                                   const std::wstring& filter, int* filterIndex, const wchar_t* folderKey,
                                   std::uint32_t helpId) override
    {
        prompts.push_back({open, titleId, flags, filter, filterIndex != nullptr ? *filterIndex : -2,
                           folderKey != nullptr ? folderKey : L"", helpId});
        if (promptAnswers.empty())
            return {};
        PromptAnswer answer = promptAnswers.front();
        promptAnswers.pop_front();
        if (!answer.path.empty() && answer.filterIndex >= 0 && filterIndex != nullptr)
            *filterIndex = answer.filterIndex;
        return answer.path;
    }

    std::unique_ptr<IDocProgress> OpenProgress(const std::wstring& caption, unsigned showDelayMs,
                                               const wchar_t* placementSection, unsigned marqueePeriodMs) override
    {
        EXPECT_EQ(showDelayMs, 1000u);
        EXPECT_EQ(std::wstring(placementSection), L"Appearance\\DlgProgress");
        progressCaption = caption;
        progressMarquee = marqueePeriodMs;
        ++progressWindowsOpened;
        return std::make_unique<Progress>(*this);
    }

    // Threaded work runs here; the user cancels once it has shown that many texts.
    std::vector<std::wstring> workCaptions;
    std::vector<std::wstring> workTexts;
    int cancelWorkAfterTexts = -1;
    void RunWork(const std::wstring& caption, bool, const DocWork& work) override
    {
        workCaptions.push_back(caption);
        struct Progress : IDocWorkProgress {
            FakeDocUi* ui = nullptr;
            void SetText(const std::wstring& text) override
            {
                if (!IsCancelled())
                    ui->workTexts.push_back(text);
            }
            void SetPercent(int) override {}
            bool IsCancelled() const override
            {
                return ui->cancelWorkAfterTexts >= 0 &&
                       static_cast<int>(ui->workTexts.size()) >= ui->cancelWorkAfterTexts;
            }
        } progress;
        progress.ui = this;
        work(progress);
    }

    void BeginWaitCursor() override
    {
        ++waitCursors;
        if (waitCursors > maxWaitCursors)
            maxWaitCursors = waitCursors;
    }
    void EndWaitCursor() override
    {
        EXPECT_GT(waitCursors, 0);
        --waitCursors;
    }
    void RepaintMainWindow() override { ++repaints; }
    void UpdateFrameTitle() override { ++titleUpdates; }
    void AddToRecentFileList(const std::wstring& path) override { recentFiles.push_back(path); }
    void ApplyShortcuts(const ShortcutTable&) override { ++shortcutApplications; }
    void SwitchVisualStyles(bool on) override { visualStyles.push_back(on); }
    bool HasMapImportWindow() override { return mapImportWindow; }
    void ShowMapImportWindow() override { ++mapImportWindowShown; }
    IDocClipboard* GetClipboard() override { return clipboard; }
    bool ShowGeoCalculator() override
    {
        ++geoCalculatorsShown;
        return true;
    }

    // The Preferences sheet: each call records the page it opened at; the
    // edit function plays the user on the copy and tells the page active at
    // closing; the next answer says OK or Cancel (none left: Cancel).
    std::vector<int> preferencesOpenedAt;
    std::deque<bool> preferencesOk;
    std::function<int(AppSettings&)> editPreferences;
    bool EditPreferences(AppSettings& copy, int startPage, int& activePage) override
    {
        preferencesOpenedAt.push_back(startPage);
        activePage = editPreferences ? editPreferences(copy) : startPage;
        if (preferencesOk.empty())
            return false;
        const bool ok = preferencesOk.front();
        preferencesOk.pop_front();
        return ok;
    }

    // The commands posted to the main window, in order.
    std::vector<unsigned> postedCommands;
    void PostCommand(unsigned id) override { postedCommands.push_back(id); }

    // The configuration lists opened (x, y); each stays open until its
    // onClosed is called.
    std::vector<std::pair<int, int>> mapListsOpened;
    std::function<void()> closeMapList;
    bool ShowMapListDropDown(unsigned /*id*/, int x, int y, IMapListController& /*controller*/,
                             std::function<void()> onClosed) override
    {
        mapListsOpened.emplace_back(x, y);
        closeMapList = std::move(onClosed);
        return true;
    }

    // The input box: each call is recorded; each answer is a text typed and
    // confirmed in turn (null ends the list: Cancel). Texts the check
    // refuses record the message and take the next answer, as the box stays
    // open; no answers left: cancelled.
    struct InputCall {
        std::wstring caption, prompt, defaultValue, section;
    };
    std::vector<InputCall> inputs;
    std::deque<const wchar_t*> inputAnswers;
    std::vector<std::wstring> inputMessages;
    bool PromptInput(const std::wstring& caption, const std::wstring& prompt, const std::wstring& defaultValue,
                     const InputCheck& check, const std::wstring& section, std::wstring& value) override
    {
        inputs.push_back({caption, prompt, defaultValue, section});
        while (!inputAnswers.empty()) {
            const wchar_t* answer = inputAnswers.front();
            inputAnswers.pop_front();
            if (answer == nullptr)
                return false;
            const std::wstring message = check ? check(answer) : std::wstring();
            if (message.empty()) {
                value = answer;
                return true;
            }
            inputMessages.push_back(message);
        }
        return false;
    }

    // The point renaming dialog: each call takes the next scheme (none left:
    // cancelled) and records whether it was for an item or a selection.
    std::deque<RenamingScheme> renamingAnswers;
    std::vector<bool> renamingForSelection;
    bool PromptPointRenaming(const MetaItem*, const ItemPointSelections* selection, RenamingScheme& scheme) override
    {
        renamingForSelection.push_back(selection != nullptr);
        if (renamingAnswers.empty())
            return false;
        scheme = renamingAnswers.front();
        renamingAnswers.pop_front();
        return true;
    }

    std::wstring progressCaption;
    unsigned progressMarquee = 0;

    // The property dialogs and tour tools. Each call is logged ("route 151",
    // "point 150/4045", "planner", ...) and takes the next OK/Cancel answer
    // (none left: Cancel). On OK the edit functions, when set, change the
    // copy, and changed / changedFields are reported.
    std::vector<std::string> dialogLog;
    std::deque<bool> dialogOk;
    bool changedAnswer = false;
    unsigned changedFieldsAnswer = 0;
    std::function<void(ProjectContent&)> editProject;
    std::function<void(Route&)> editRoute;
    std::function<void(Track&)> editTrack;
    std::function<void(Waypoint&)> editPoint;
    std::vector<std::wstring> pointNamesShown; // the name each point dialog opened with
    TimePlannerAnswer plannerAnswer;
    std::function<void(Wpts&)> makeMilestones;

    bool NextDialogOk(const std::string& entry)
    {
        dialogLog.push_back(entry);
        if (dialogOk.empty())
            return false;
        const bool ok = dialogOk.front();
        dialogOk.pop_front();
        return ok;
    }
    bool EditProjectProperties(unsigned captionId, ProjectContent& copy, bool& changed) override
    {
        if (!NextDialogOk("project " + std::to_string(captionId)))
            return false;
        if (editProject)
            editProject(copy);
        changed = changedAnswer;
        return true;
    }
    bool EditRouteProperties(unsigned captionId, Route& copy, bool& changed) override
    {
        if (!NextDialogOk("route " + std::to_string(captionId)))
            return false;
        if (editRoute)
            editRoute(copy);
        changed = changedAnswer;
        return true;
    }
    bool EditTrackProperties(unsigned captionId, Track& copy, bool& changed) override
    {
        if (!NextDialogOk("track " + std::to_string(captionId)))
            return false;
        if (editTrack)
            editTrack(copy);
        changed = changedAnswer;
        return true;
    }
    bool EditPointProperties(unsigned captionId, Waypoint& copy, const PointDialogOptions& options,
                             unsigned& changedFields) override
    {
        pointNamesShown.push_back(copy.name);
        if (!NextDialogOk("point " + std::to_string(captionId) + "/" + std::to_string(options.fieldSet)))
            return false;
        if (editPoint)
            editPoint(copy);
        changedFields = changedFieldsAnswer;
        return true;
    }
    bool PromptTimePlanner(const MetaItem&, TimePlannerAnswer& answer) override
    {
        if (!NextDialogOk("planner"))
            return false;
        answer = plannerAnswer;
        return true;
    }
    bool PromptMilestones(const MetaItem&, Wpts& created) override
    {
        if (!NextDialogOk("milestones"))
            return false;
        if (makeMilestones)
            makeMilestones(created);
        return true;
    }
    bool RunCourseWizard(const MetaItem&) override { return NextDialogOk("course"); }
    bool RunOsmXmlWizard(const MetaItem&) override { return NextDialogOk("osm"); }
    // What reached the shell; it answers shellAnswer.
    std::vector<std::wstring> shellOpened;
    bool shellAnswer = true;
    bool OpenInShell(const std::wstring& url) override
    {
        shellOpened.push_back(url);
        return shellAnswer;
    }

private:
    class Progress : public IDocProgress {
    public:
        explicit Progress(FakeDocUi& ui) : m_ui(ui) { ++m_ui.progressWindowsOpen; }
        ~Progress() override { Close(); }
        void SetProgress(const std::wstring& text, int) override { m_ui.progressTexts.push_back(text); }
        bool PumpMessages() override
        {
            ++m_pumps;
            return m_ui.cancelAfterPumps >= 0 && m_pumps > m_ui.cancelAfterPumps;
        }
        // The user took the cancel back: no request until the next one.
        void ResetCancel() override
        {
            ++m_ui.cancelResets;
            m_ui.cancelAfterPumps = -1;
        }
        void Close() override
        {
            if (!m_closed)
                --m_ui.progressWindowsOpen;
            m_closed = true;
        }

    private:
        FakeDocUi& m_ui;
        int m_pumps = 0;
        bool m_closed = false;
    };
};

// A view that records the broadcasts it receives and may veto closing.
class RecordingView : public UpdateReceiver {
public:
    struct Received {
        HintCode code;
        MetaItem item;
        IndexSet children;
    };

    std::vector<Received> received;
    bool vetoClose = false;

    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
    {
        received.push_back({code, hint != nullptr ? hint->item : MetaItem(),
                            hint != nullptr ? hint->children : IndexSet()});
        if (code == HintCode::QueryClose && vetoClose && hint != nullptr)
            hint->value = 0;
    }

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Received& r : received)
            codes.push_back(static_cast<int>(r.code));
        return codes;
    }
    // The broadcasts of one code.
    std::vector<Received> Of(HintCode code) const
    {
        std::vector<Received> of;
        for (const Received& r : received) {
            if (r.code == code)
                of.push_back(r);
        }
        return of;
    }
};

} // namespace kvtest
