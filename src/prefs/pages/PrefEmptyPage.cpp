/*
 * Defines the destructor; the constructors are inherited from CPrefPage.
 */
#include "prefs/pages/PrefEmptyPage.h"

CPrefEmptyPage::~CPrefEmptyPage() = default;
