#pragma once

#include <boost/regex_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>

class ProjectContent;

// What the XML filters share around their parsers: the probe of a file and
// the import of a whole file.

// True when the file (mapped on demand, at most maxSize bytes), read in its
// UTF-8 form when it is UTF-16, looks like XML and the pattern is found in it.
bool ProbeXmlFile(const std::wstring& path, std::uint64_t maxSize, const boost::regex& pattern);

// A parser tells how far it has read through this (see ImportXmlFile).
using XmlReadPosition = std::function<void(const char* position)>;

// Clears the content, maps the whole file (at most maxSize bytes) and parses
// it into the content, which is then named after the file (base name without
// extension, at most 255 characters) when the parse gave it no name. A parser
// that reads from start to end may tell readTo how far it has come: the file
// is then read in ahead of it and let go behind it. A parser that fails on
// the content of a well-formed element tells readTo that element's start
// last. Answers the filter error code: 0, 2 (empty path, which leaves the
// content alone; cannot open or map; too large), 3 (the file is empty;
// another program shortened the file while it was read, and the content is
// cleared) or 4 (the parser failed). With detail, a failure puts there what
// its code does not say (see Filter::GetLastErrorDetail): the system's
// reason, that the file is empty, or the line where reading stopped (at a
// markup error, at the end of a file cut short, or at the element the parser
// refused last).
int ImportXmlFile(const std::wstring& path, std::uint64_t maxSize, ProjectContent& content,
                  const std::function<bool(ProjectContent* content, const char* begin, const char* end,
                                           const XmlReadPosition& readTo)>& parse,
                  std::wstring* detail = nullptr);
