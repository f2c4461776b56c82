#pragma once

#include "app/profile/Profile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <string>

namespace geocalctest {

// A profile in a fresh INI file.
struct TempProfile {
    TempProfile()
    {
        if (dir.isValid())
            ok = profile.UseIniFile((dir.path() + QStringLiteral("/Korvalinde.ini")).toStdString());
    }
    std::wstring Get(std::wstring_view section, std::wstring_view key) const
    {
        return profile.GetProfileString(section, key, L"<none>");
    }

    QTemporaryDir dir;
    Profile profile;
    bool ok = false;
};

// The control of a page by its id.
template <class T>
T* Control(const QWidget& page, int id)
{
    return page.findChild<T*>(QString::number(id));
}
inline QLineEdit* Edit(const QWidget& page, int id) { return Control<QLineEdit>(page, id); }
inline std::wstring Text(const QWidget& page, int id) { return Edit(page, id)->text().toStdWString(); }

// Replaces the edit's text as the user would type it.
inline void Type(const QWidget& page, int id, const QString& text)
{
    QLineEdit* edit = Edit(page, id);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline void Click(const QWidget& page, int id) { QTest::mouseClick(Control<QAbstractButton>(page, id), Qt::LeftButton); }

// Chooses a list entry as the user does (which reports it as chosen).
inline void Choose(const QWidget& page, int id, int index)
{
    QComboBox* list = Control<QComboBox>(page, id);
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace geocalctest
