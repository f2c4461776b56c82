#pragma once

#include <QFont>

// A font for text that is read in columns (histories, tables, XML). A face
// name or the style hint alone does not give one: fontconfig may answer
// "monospace" or "Courier" with a face it does not itself call fixed-pitch.
// So the font is asked (QFontInfo): the font wanted when it is fixed-pitch
// here; otherwise the font wanted with a fixed-pitch family of this machine
// behind its own (its family name stays as asked), or, where a face of that
// name is installed and proportional, that family instead. Size, weight and
// style stay as wanted. Only on a machine without any fixed-pitch family is
// the result proportional.
QFont FixedPitchFont(const QFont& wanted);

// The system's fixed font (QFontDatabase::FixedFont), made fixed-pitch as above.
QFont FixedPitchSystemFont();
