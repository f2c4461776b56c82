#pragma once

// One run of the program for the window tests: a profile in an INI file of its
// own, the document with its UI bridge, the item, map and undo dialogs and,
// where a test wants it, the main window. Message boxes are answered by the
// fixture while a test runs; the tools and preferences have no dialog unless
// a test provides its own.
//
// A fixture derives from ProgramRun<> (or ProgramRun<ItsFrame> to build the main
// window from a frame class of its own) and overrides Start() to build what its
// tests need from the parts; Stop() takes a run down again, so a test can
// Stop() and Start() to see what the next run reads back from the profile.

#include "app/core/Cmd.h"
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "app/qt/QtItemDialogs.h"
#include "app/qt/QtMapDialogs.h"
#include "app/qt/QtUndoDialogs.h"
#include "platform/qt/MessageBox.h"
#include "support/qt/MessageBoxCapture.h"
#include "ui/frame/MainFrame.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uitest {

template <class Frame = CMainFrame>
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        iniPath = (dir.path() + QStringLiteral("/Korvalinde.ini")).toStdString();
        boxes.emplace([this](const MessageBoxRequest& request) { return AnswerMessageBox(request); });
        Start();
    }
    void TearDown() override
    {
        Stop();
        boxes.reset();
    }

    // What SetUp starts; by default the document without a window.
    virtual void Start() { StartDocument(); }

    // Takes the run down in reverse order and writes the profile out.
    virtual void Stop()
    {
        if (frame) {
            frame->close();
            frame.reset();
        }
        doc.reset();
        itemDialogs.reset();
        mapDialogs.reset();
        undoDialogs.reset();
        ui.reset();
        if (profile)
            profile->Flush();
        profile.reset();
    }

    // The run's document; a test may hand a stand-in that records what it is asked.
    virtual std::unique_ptr<CAppDoc> MakeDocument(Profile& runProfile, QtDocUi& runUi)
    {
        return std::make_unique<CAppDoc>(runProfile, runUi);
    }

    // Every message box of the run is answered No.
    virtual MessageResult AnswerMessageBox(const MessageBoxRequest&) { return MessageResult::No; }

    // The profile on the INI file, then the document. beforeDocument sees the
    // profile before anything reads it.
    void StartDocument(const std::function<void(Profile&)>& beforeDocument = {})
    {
        profile = std::make_unique<Profile>();
        ASSERT_TRUE(profile->UseIniFile(iniPath));
        if (beforeDocument)
            beforeDocument(*profile);
        ui = std::make_unique<QtDocUi>(*profile);
        doc = MakeDocument(*profile, *ui);
        ui->SetDocument(doc.get());
        itemDialogs = std::make_unique<QtItemDialogs>(*ui);
        mapDialogs = std::make_unique<QtMapDialogs>(*ui);
        undoDialogs = std::make_unique<QtUndoDialogs>(*ui);
        doc->GetDialogs().Provide<IItemDialogs>(itemDialogs.get());
        doc->GetDialogs().Provide<IMapDialogs>(mapDialogs.get());
        doc->GetDialogs().Provide<IUndoDialogs>(undoDialogs.get());
    }

    // The main window over the started document, created but not shown.
    void CreateMainWindow()
    {
        frame = std::make_unique<Frame>(*doc, *profile);
        ASSERT_TRUE(frame->Create());
        ui->SetMainWindow(frame.get());
        ui->onRunCommand = [this](unsigned id) { frame->OnCmdMsg(id); };
    }

    // The main window at the given size, shown, with a new document in it.
    void StartMainWindow(int width, int height)
    {
        ASSERT_NO_FATAL_FAILURE(CreateMainWindow());
        frame->resize(width, height);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        doc->OnNewDocument();
    }

    // Writes bytes to a file in the run's folder; the file's path, empty when
    // it could not be written.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // Opens GPX text as the document, from the file tour.gpx.
    void OpenGpx(const QByteArray& gpx)
    {
        const QString path = WriteFile(QStringLiteral("tour.gpx"), gpx);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(doc->OnOpenDocument(path.toStdWString()));
    }

    // The names of the document's undo steps, as the processor lists them.
    std::vector<std::wstring> UndoNames() const
    {
        std::vector<Cmd*> cmds;
        doc->GetCmdProcessor().GetUndoCmds(cmds);
        std::vector<std::wstring> names;
        for (Cmd* cmd : cmds)
            names.push_back(cmd->GetName());
        return names;
    }

    QTemporaryDir dir;
    std::string iniPath;
    // The message boxes of the run, answered by AnswerMessageBox.
    std::optional<qttest::MessageBoxCapture> boxes;
    std::unique_ptr<Profile> profile;
    std::unique_ptr<QtDocUi> ui;
    std::unique_ptr<QtItemDialogs> itemDialogs;
    std::unique_ptr<QtMapDialogs> mapDialogs;
    std::unique_ptr<QtUndoDialogs> undoDialogs;
    std::unique_ptr<CAppDoc> doc;
    std::unique_ptr<Frame> frame;
};

} // namespace uitest
