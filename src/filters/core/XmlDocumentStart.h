#pragma once

#include <string>

// Makes the bytes of an XML document ready for reading. A document in UTF-16
// is converted into utf8, and begin and end then point there; its declared
// encoding is not looked at. A UTF-8 signature is skipped. Answers whether
// the text is to be read as ANSI: the declaration of a document that was not
// UTF-16 names an encoding other than UTF-8 (in any letter case).
bool StartXmlDocument(const char*& begin, const char*& end, std::string& utf8);
