#pragma once

#include <QWidget>

class Profile;
class QPushButton;

// A page of the Geo Calculator: it works on the text typed into it, keeps its
// fields in the profile and answers "&Calculate" (and Enter anywhere in the
// sheet while it is shown).
class CGeoCalcPage : public QWidget {
    Q_OBJECT

public:
    CGeoCalcPage(Profile& profile, const QString& caption);

    const QString& GetCaption() const { return m_caption; }
    virtual void Calculate() = 0;
    // Writes the page's fields to the profile (when the sheet closes).
    virtual void SaveState() = 0;

protected:
    // The default push button of the page, id 1012.
    QPushButton* MakeCalculateButton();

    Profile& m_profile;

private:
    QString m_caption;
};
