#pragma once

// The kinds of a message box, its buttons and the answers, without the
// toolkit: the document asks its user interface with these.
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };
