#pragma once

#include <string>

// Help pages address each other as "about:" + topic, optionally "#" +
// anchor; "about:blank" is the empty page and "about:#anchor" an in-page
// link (the page's base address is "about:blank").

// Splits a help address. False when it does not begin with "about:", ends in
// "#", or has nothing between "about:" and the last "#". The topic is empty
// for exactly "about:blank" (written in small letters).
bool ParseAboutUrl(const std::wstring& address, std::wstring& topic, std::wstring& anchor);

// The topic names compared and stored without regard to case: ASCII lower case.
std::wstring LowerTopicName(const std::wstring& name);
