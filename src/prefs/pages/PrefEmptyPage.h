#pragma once

#include "prefs/sheet/PrefPage.h"

// A page whose controls come later: it keeps its title and its place in the
// sheet, shows nothing and writes nothing.
class CPrefEmptyPage : public CPrefPage {
    Q_OBJECT

public:
    using CPrefPage::CPrefPage;
    ~CPrefEmptyPage() override;
};
